"""Prints an orb-capture --stats object as a per-pass table and metric lines.

    python3 bench/capture_stats.py PREFIX JSON
    python3 bench/capture_stats.py --cpu-only PREFIX JSON

Metrics of a run on the real rasteriser: PREFIX.frame_ms, PREFIX.cpu_update_ms and
PREFIX.<pass>_ms and PREFIX.<pass>_draws for every pass. With --cpu-only, for a run under
Mesa's no-op driver (GALLIUM_NOOP=1: every GL call is made, nothing is rasterised), the whole
frame is the CPU side of a frame: PREFIX.cpu_ms.
"""
import json
import sys

args = sys.argv[1:]
cpu_only = args[0] == "--cpu-only"
if cpu_only:
    args = args[1:]
prefix, stats = args[0], json.loads(args[1])
if cpu_only:
    print(f"metric {prefix}.cpu_ms {stats['frame_ms']:.3f} ms")
    sys.exit(0)
print(f"{'pass':10} {'draws':>6} {'instances':>10} {'triangles':>10} {'ms':>8}")
for p in stats["passes"]:
    print(f"{p['name']:10} {p['draws']:>6.0f} {p['instances']:>10.0f} {p['triangles']:>10.0f} {p['gpu_ms']:>8.2f}")
print(f"metric {prefix}.frame_ms {stats['frame_ms']:.1f} ms")
print(f"metric {prefix}.cpu_update_ms {stats['cpu_update_ms']:.3f} ms")
for p in stats["passes"]:
    print(f"metric {prefix}.{p['name']}_ms {p['gpu_ms']:.2f} ms")
    print(f"metric {prefix}.{p['name']}_draws {p['draws']:.0f} draws")
