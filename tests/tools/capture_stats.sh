#!/usr/bin/env bash
# orb-capture end to end on a small scene: the PNG of the last frame (opaque RGB), the statistics object
# (sample count from --stats-from on, the first frame's time from process start, per-pass rows)
# and the usage errors. Usage: capture_stats.sh <orb-capture> [runner...]
# (runner: what starts a program built for another system, e.g. scripts/wine-run)
set -euo pipefail
capture=("${@:2}" "$1")
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/../support/hold_display.sh"
trap 'release_display; rm -rf "$work"' EXIT
hold_display

"${capture[@]}" --scene scenes/characters.xml --size 160x90 --frames 9 --stats --stats-from 3 \
    --out "$work/last.png" >"$work/out.txt" 2>"$work/err.txt"
# A menu over the sky: blended UI and sky leave the framebuffer's alpha below 1.
"${capture[@]}" --scene scenes/start_scene.xml --size 160x90 --frames 2 --out "$work/menu.png" \
    >/dev/null 2>"$work/err.txt"
python3 - "$work" <<'PY'
import json, struct, sys
work = sys.argv[1]
lines = [l for l in open(f"{work}/out.txt") if l.startswith("{")]
assert len(lines) == 1, f"one statistics object expected, got {lines}"
stats = json.loads(lines[0])
# Frames 3..8 are sampled; odd frames time the passes one by one, even ones the whole frame.
assert stats["frames"] == 3, stats
assert stats["frame_ms"] > 0 and stats["cpu_render_ms"] > 0, stats
assert stats["first_frame_ms"] >= stats["frame_ms"], stats
names = [p["name"] for p in stats["passes"]]
for name in ("shadow", "lighting", "screen"):
    assert name in names, names
for p in stats["passes"]:
    assert p["draws"] >= 0 and p["gpu_ms"] >= 0, p
for name in ("last.png", "menu.png"):
    png = open(f"{work}/{name}", "rb").read()
    assert png[:8] == b"\x89PNG\r\n\x1a\n", f"{name}: not a PNG"
    assert struct.unpack(">II", png[16:24]) == (160, 90), struct.unpack(">II", png[16:24])
    # Opaque: 8-bit RGB (colour type 2) and no transparency chunk, so no viewer shows it see-through.
    assert png[24:26] == bytes([8, 2]), f"{name}: bit depth and colour type {tuple(png[24:26])}, expected (8, 2)"
    assert b"tRNS" not in png, f"{name}: has a transparency chunk"
PY

# F4, F5 and F6 as key taps of an input file: the overlay darkens the bright sky in the top-left
# corner, the shaders are reloaded (none changed) and the scene is reloaded from its file.
printf '0.0 key tap F4\n0.05 key tap F5\n0.1 key tap F6\n' >"$work/keys.txt"
"${capture[@]}" --scene default_scene.xml --size 320x180 --frames 10 --out "$work/plain.png" \
    >/dev/null 2>&1
"${capture[@]}" --scene default_scene.xml --size 320x180 --frames 10 --input "$work/keys.txt" \
    --out "$work/keys.png" >"$work/keys_out.txt" 2>&1
grep -q "Shaders reloaded: 0 rebuilt" "$work/keys_out.txt" || { echo "FAIL: no shader reload"; cat "$work/keys_out.txt"; exit 1; }
grep -q "Scene reload: assets/game/default_scene.xml" "$work/keys_out.txt" ||
    { echo "FAIL: no scene reload"; cat "$work/keys_out.txt"; exit 1; }
plain=$(convert "$work/plain.png" -crop 80x40+0+0 -format '%[fx:mean]' info:)
keys=$(convert "$work/keys.png" -crop 80x40+0+0 -format '%[fx:mean]' info:)
python3 -c "import sys; p, k = float(sys.argv[1]), float(sys.argv[2]); assert k < p - 0.2, (p, k)" "$plain" "$keys" ||
    { echo "FAIL: the overlay's panel is not in the top-left corner (mean $plain without, $keys with F4)"; exit 1; }

for args in "--stats-from 0" "--draw-every 0" "--frames 0" "--size 10" "--bogus"; do
    status=0
    # shellcheck disable=SC2086
    "${capture[@]}" --scene scenes/characters.xml $args >/dev/null 2>"$work/err.txt" || status=$?
    if [ "$status" -ne 2 ] || ! grep -q "^usage: orb-capture" "$work/err.txt"; then
        echo "FAIL: orb-capture $args: exit $status, expected 2 with the usage"; cat "$work/err.txt"; exit 1
    fi
done
echo "orb-capture: statistics, opaque PNGs, F4/F5/F6 from an input file and usage errors as expected"
