#!/usr/bin/env bash
# The layer check must fail on an include that goes up or sideways, naming the file, the line and
# both layers, in every form the compiler accepts (quoted from the root, angle brackets, relative to
# the includer), and pass on a tree that only includes down.
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/engine/core" "$tree/engine/scene" "$tree/engine/renderer" "$tree/engine/physics" "$tree/game"
printf '#include "engine/core/Log.h"\n' > "$tree/engine/scene/Scene.h"
printf '#include "engine/scene/Scene.h"\n#include <engine/core/Log.h>\n#include "../engine/core/Log.h"\n' > "$tree/game/Main.cpp"
printf '#include "Scene.h"\n#include "../core/Log.h"\n#include <vector>\n' > "$tree/engine/scene/Scene.cpp"
printf '#pragma once\n' > "$tree/engine/core/Log.h"
"$check" --root "$tree" > /dev/null || { echo "a tree that includes only down failed"; exit 1; }

printf '#pragma once\n\n#include "engine/scene/Scene.h"\n' > "$tree/engine/core/Log.h"
printf '#include "engine/physics/World.h"\n#include <engine/scene/Scene.h>\n#include "../scene/Scene.h"\n' > "$tree/engine/renderer/Draw.cpp"
printf '#pragma once\n' > "$tree/engine/scene/Scene.h"
if out="$("$check" --root "$tree")"; then
    echo "upward and sideways includes passed:"; echo "$out"; exit 1
fi
grep -q "^engine/core/Log.h:3: includes engine/scene/Scene.h: 'core' (layer 0) may not use 'scene' (layer 4)" <<<"$out" \
    || { echo "the upward include was not named:"; echo "$out"; exit 1; }
grep -q "^engine/renderer/Draw.cpp:1: includes engine/physics/World.h: 'renderer' (layer 2) may not use 'physics' (layer 2)" <<<"$out" \
    || { echo "the sideways include was not named:"; echo "$out"; exit 1; }
grep -q "^engine/renderer/Draw.cpp:2: includes engine/scene/Scene.h: 'renderer' (layer 2) may not use 'scene' (layer 4)" <<<"$out" \
    || { echo "the angle-bracket include was not named:"; echo "$out"; exit 1; }
grep -q "^engine/renderer/Draw.cpp:3: includes ../scene/Scene.h: 'renderer' (layer 2) may not use 'scene' (layer 4)" <<<"$out" \
    || { echo "the relative include was not named:"; echo "$out"; exit 1; }
[ "$(grep -c ": includes " <<<"$out")" = 4 ] || { echo "an include down the order was named:"; echo "$out"; exit 1; }
echo "the layer check names every include against the order, in each form"
