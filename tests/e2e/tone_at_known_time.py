#!/usr/bin/python3
"""Plays silence and then a tone burst into a sound server's sink through pacat with a short
latency, and prints the wall-clock time (seconds since the epoch) at which the burst's first
sample reaches the sink.

  tone_at_known_time.py SINK LEAD_SECONDS BURST_SECONDS

The silence is fed in real time (the pipe to pacat is cut to one page, so writing blocks
until the server takes what is ahead); the burst's first chunk goes in after it, and its
time is the moment that write returned plus what was still ahead of it in the pipe and in
pacat's latency.
"""
import fcntl
import math
import struct
import subprocess
import sys
import termios
import time

RATE = 48000
FRAME_BYTES = 4  # s16le, two channels
CHUNK_FRAMES = 240
PIPE_BYTES = 4096
F_SETPIPE_SZ = 1031
LATENCY_MS = 10
AMPLITUDE = 0.5
FREQUENCY = 1000.0

sink, lead, burst = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
player = subprocess.Popen(["pacat", "--playback", "--raw", "-d", sink, "--format=s16le", "--rate=%d" % RATE,
                           "--channels=2", "--latency-msec=%d" % LATENCY_MS], stdin=subprocess.PIPE, bufsize=0)
fcntl.fcntl(player.stdin.fileno(), F_SETPIPE_SZ, PIPE_BYTES)

silence = bytes(CHUNK_FRAMES * FRAME_BYTES)
for _ in range(int(lead * RATE / CHUNK_FRAMES)):
    player.stdin.write(silence)


def tone_chunk(start):
    samples = []
    for i in range(start, start + CHUNK_FRAMES):
        value = int(AMPLITUDE * 32767 * math.sin(2 * math.pi * FREQUENCY * i / RATE))
        samples += [value, value]
    return struct.pack("<%dh" % len(samples), *samples)


first = tone_chunk(0)
player.stdin.write(first)
written = time.time()
queued = struct.unpack("i", fcntl.ioctl(player.stdin.fileno(), termios.FIONREAD, b"\0\0\0\0"))[0]
ahead = max(0, queued - len(first)) / float(FRAME_BYTES * RATE)
print("%.6f" % (written + ahead + LATENCY_MS / 1000.0), flush=True)

for start in range(CHUNK_FRAMES, int(burst * RATE), CHUNK_FRAMES):
    player.stdin.write(tone_chunk(start))
for _ in range(int(0.5 * RATE / CHUNK_FRAMES)):
    player.stdin.write(silence)
player.stdin.close()
player.wait()
