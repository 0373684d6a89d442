#!/usr/bin/env python3
"""Writes Marble Run's generated assets, the same bytes every run: its two sounds in assets/sounds/
(16-bit mono WAV, 22050 frames a second: goal.wav, a rising three-note chime, and bump.wav, a short
knock) and its sky, assets/skies/dusk.hdr (a small Radiance HDR panorama: a blue dome over a warm
horizon and a dark ground). Run it from examples/marble after changing one; the files are
committed."""
import math
import os
import struct
import wave

RATE = 22050


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", round(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def chime():
    samples = []
    for frequency in (523.25, 659.25, 783.99):  # C5, E5, G5
        for i in range(int(RATE * 0.16)):
            t = i / RATE
            samples.append(0.5 * math.exp(-6.0 * t) * (math.sin(2 * math.pi * frequency * t)
                                                        + 0.3 * math.sin(4 * math.pi * frequency * t)))
    tail = samples[-1]
    samples += [tail * (1 - i / 400) for i in range(400)]
    return samples


def knock():
    return [0.8 * math.exp(-40.0 * i / RATE) * math.sin(2 * math.pi * 180.0 * i / RATE * (1 - i / 8000))
            for i in range(int(RATE * 0.12))]


def rgbe(r, g, b):
    v = max(r, g, b)
    if v < 1e-32:
        return bytes(4)
    mantissa, exponent = math.frexp(v)
    scale = mantissa * 256.0 / v
    return bytes((int(r * scale), int(g * scale), int(b * scale), exponent + 128))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def sky(width=128, height=64):
    zenith, horizon, ground = (0.10, 0.22, 0.60), (1.30, 0.95, 0.70), (0.10, 0.09, 0.08)
    rows = []
    for y in range(height):
        elevation = math.pi / 2 - math.pi * (y + 0.5) / height  # radians, +90 at the top row
        for x in range(width):
            if elevation >= 0:
                colour = mix(horizon, zenith, math.sin(elevation) ** 0.5)
            else:
                colour = mix(horizon, ground, min(1.0, -elevation * 6))
            rows.append(rgbe(*colour))
    # Flat scanlines: no pixel starts with the bytes 2 2 that would mark a run-length row.
    header = f"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y {height} +X {width}\n".encode()
    return header + b"".join(rows)


os.makedirs("assets/skies", exist_ok=True)
with open("assets/skies/dusk.hdr", "wb") as out:
    out.write(sky())
os.makedirs("assets/sounds", exist_ok=True)
write("assets/sounds/goal.wav", chime())
write("assets/sounds/bump.wav", knock())
