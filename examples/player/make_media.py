#!/usr/bin/env python3
"""Writes the sample project's sound clip and page music: a short click (WAV) and a few bars
of melody per page (standard MIDI file, format 0)."""
import math
import os
import struct
import sys

project = sys.argv[1]
os.makedirs(os.path.join(project, "Sound"), exist_ok=True)
os.makedirs(os.path.join(project, "Data"), exist_ok=True)

# Sound/click.wav: 60 ms of a decaying 880 Hz tone, 22050 Hz, 8-bit mono.
rate, samples = 22050, 1323
data = bytes(int(128 + 100 * math.exp(-i / 200) * math.sin(2 * math.pi * 880 * i / rate)) for i in range(samples))
with open(os.path.join(project, "Sound", "click.wav"), "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
    f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate, 1, 8))
    f.write(b"data" + struct.pack("<I", len(data)) + data)


def midi(notes):
    """A format-0 file: program 0, each (note, ticks) played at velocity 80, 96 ticks a beat."""
    track = bytearray(b"\x00\xC0\x00")
    for note, ticks in notes:
        track += bytes([0x00, 0x90, note, 80])
        delta, out = ticks, []
        out.append(delta & 0x7F)
        while delta > 0x7F:
            delta >>= 7
            out.append(0x80 | (delta & 0x7F))
        track += bytes(reversed(out)) + bytes([0x80, note, 0])
    track += b"\x00\xFF\x2F\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track


tunes = {1: [60, 64, 67, 72], 2: [62, 65, 69, 74], 3: [64, 67, 71, 76]}
for page, tune in tunes.items():
    with open(os.path.join(project, "Data", "Page%d.mid" % page), "wb") as f:
        f.write(midi([(n, 96) for n in tune + tune[::-1]]))
