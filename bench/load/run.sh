#!/usr/bin/env bash
# Loading the game scene from a cold start of the process to the end of its first frame (sky
# derivation, model import, the coins with their physics), through orb-capture's first_frame_ms.
# Five processes; the median is the figure.
set -euo pipefail
cmake --build "$ORB_BENCH_BUILD" --target orb-capture >/dev/null
times=()
for run in 1 2 3 4 5; do
    json="$("$ORB_BENCH_BUILD/bin/orb-capture" --scene scenes/game_scene.xml --size 1280x720 --frames 2 --stats |
        grep '^{')"
    ms="$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["first_frame_ms"])' "$json")"
    echo "run $run: first frame after $ms ms"
    times+=("$ms")
done
python3 - "${times[@]}" <<'PY'
import statistics, sys
print(f"metric load.game_scene_ms {statistics.median(float(t) for t in sys.argv[1:]):.0f} ms")
PY
