"""Prints an orb-capture --stats object as a per-pass table and metric lines.

    python3 bench/capture_stats.py PREFIX JSON

Metrics: PREFIX.frame_ms, PREFIX.cpu_ms (update plus render submission), PREFIX.cpu_update_ms,
PREFIX.cpu_render_ms, and PREFIX.<pass>_ms and PREFIX.<pass>_draws for every pass.
"""
import json
import sys

prefix, stats = sys.argv[1], json.loads(sys.argv[2])
print(f"{'pass':10} {'draws':>6} {'instances':>10} {'triangles':>10} {'ms':>8}")
for p in stats["passes"]:
    print(f"{p['name']:10} {p['draws']:>6.0f} {p['instances']:>10.0f} {p['triangles']:>10.0f} {p['gpu_ms']:>8.2f}")
print(f"metric {prefix}.frame_ms {stats['frame_ms']:.1f} ms")
print(f"metric {prefix}.cpu_ms {stats['cpu_update_ms'] + stats['cpu_render_ms']:.3f} ms")
print(f"metric {prefix}.cpu_update_ms {stats['cpu_update_ms']:.3f} ms")
print(f"metric {prefix}.cpu_render_ms {stats['cpu_render_ms']:.3f} ms")
for p in stats["passes"]:
    print(f"metric {prefix}.{p['name']}_ms {p['gpu_ms']:.2f} ms")
    print(f"metric {prefix}.{p['name']}_draws {p['draws']:.0f} draws")
