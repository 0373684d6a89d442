#!/usr/bin/env bash
# Whole frames of the render benchmark scene at 1280x720 through orb-capture --stats: median
# frame time and the per-pass table (draw calls, instances, triangles, GPU time).
set -euo pipefail
cmake --build "$ORB_BENCH_BUILD" --target orb-capture >/dev/null
json="$("$ORB_BENCH_BUILD/bin/orb-capture" --scene scenes/bench/render_bench.xml --size 1280x720 --frames 41 --stats \
    --out "$ORB_BENCH_BUILD/render_bench.png" | grep '^{')"
echo "$json"
python3 - "$json" <<'PY'
import json, sys
stats = json.loads(sys.argv[1])
print(f"{'pass':10} {'draws':>6} {'instances':>10} {'triangles':>10} {'ms':>8}")
for p in stats["passes"]:
    print(f"{p['name']:10} {p['draws']:>6.0f} {p['instances']:>10.0f} {p['triangles']:>10.0f} {p['gpu_ms']:>8.2f}")
print(f"metric render.frame_ms {stats['frame_ms']:.1f} ms")
print(f"metric render.cpu_update_ms {stats['cpu_update_ms']:.3f} ms")
print(f"metric render.cpu_render_ms {stats['cpu_render_ms']:.3f} ms")
for p in stats["passes"]:
    print(f"metric render.{p['name']}_ms {p['gpu_ms']:.2f} ms")
    print(f"metric render.{p['name']}_draws {p['draws']:.0f} draws")
PY
