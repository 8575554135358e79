#!/usr/bin/env python3
"""Writes the game's effect sounds and music loops (assets/audio/*.wav).

Every sound is synthesised here from a few oscillators and envelopes, so the
output is ours and deterministic: the same script always writes the same
bytes, and the files are committed. Run from anywhere:

    python3 tools/audio/generate_audio.py

The list of sounds, their indices and their use is in assets/audio/README.md.
"""

import math
import os
import struct
import wave

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "audio")
RATE = 22050


def write(name, samples):
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def tone(freq, seconds, shape="sine", attack=0.005, release=0.05, volume=0.6, slide=0.0):
    """One note: an oscillator under an attack/release envelope; `slide` bends the pitch (octaves/s)."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (2.0 ** (slide * t))
        phase += f / RATE
        p = phase % 1.0
        if shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        elif shape == "triangle":
            v = 4.0 * abs(p - 0.5) - 1.0
        elif shape == "saw":
            v = 2.0 * p - 1.0
        else:
            v = math.sin(2.0 * math.pi * p)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        left = seconds - t
        if left < release:
            env *= max(0.0, left / release)
        out.append(v * env * volume)
    return out


def noise(seconds, volume=0.5, seed=1, decay=20.0):
    """Decaying noise from a fixed linear congruential generator (a hit or a burst)."""
    state = seed
    out = []
    for i in range(int(seconds * RATE)):
        state = (1103515245 * state + 12345) & 0x7FFFFFFF
        v = state / 0x3FFFFFFF - 1.0
        out.append(v * volume * math.exp(-decay * i / RATE))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def then(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def note(semitones_from_a4):
    return 440.0 * 2.0 ** (semitones_from_a4 / 12.0)


def loop(melody, bass, beat):
    """A loop of equal beats; each melody and bass step is a semitone offset or None (rest)."""
    lead = then(*[tone(note(m), beat, "square", release=beat * 0.4, volume=0.18) if m is not None
                  else [0.0] * int(beat * RATE) for m in melody])
    low = then(*[tone(note(b), beat * 2, "triangle", release=beat * 0.5, volume=0.35) for b in bass])
    kick = then(*[then(tone(90, 0.12, slide=-3.0, release=0.1, volume=0.5), [0.0] * int((beat * 2 - 0.12) * RATE))
                  for _ in bass])
    return mix(lead, low, kick)


def main():
    os.makedirs(OUT, exist_ok=True)
    # Effects, in the order of their sound index.
    write("ui_click", tone(1320, 0.06, "square", release=0.04, volume=0.35))
    write("ui_toggle", then(tone(880, 0.05, "triangle", volume=0.4), tone(1320, 0.07, "triangle", volume=0.4)))
    write("ui_open", tone(520, 0.18, "sine", release=0.12, volume=0.45, slide=2.0))
    write("ui_back", tone(700, 0.16, "sine", release=0.1, volume=0.45, slide=-2.0))
    write("shot", mix(tone(300, 0.15, "saw", release=0.12, volume=0.3, slide=-4.0), noise(0.15, 0.35, seed=7)))
    write("hit", mix(noise(0.2, 0.55, seed=3, decay=18.0), tone(140, 0.2, "sine", release=0.15, volume=0.4)))
    # Music: a calm loop for the menus and a faster one for the arena (minor keys, 8 and 16 beats).
    write("music_menu", loop(
        melody=[0, 3, 7, 3, 10, 7, 3, None, -2, 2, 5, 2, 7, 5, 2, None],
        bass=[-24, -24, -26, -26, -29, -29, -26, -26],
        beat=0.3))
    write("music_arena", loop(
        melody=[0, 0, 7, 0, 10, 0, 7, 3, 5, 5, 12, 5, 10, 8, 7, 3],
        bass=[-24, -24, -19, -19, -21, -21, -17, -17],
        beat=0.2))


if __name__ == "__main__":
    main()
