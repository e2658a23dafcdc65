#!/usr/bin/python3
"""Reads back a WAV file the program wrote, independently of the program's own code.

  wav_file.py chunks FILE     the bext fields and cue points, from a walk over the RIFF chunks:
                              "originator=..", "date=..", "time=..", "reference=..", "cue <offset> <label>"
  wav_file.py sndfile FILE    what libsndfile reads: "<frames> <rate> <channels> <format hex>"
  wav_file.py onset FILE LEVEL  the first frame whose first channel reaches LEVEL (of full scale)
  wav_file.py start FILE      the wall-clock time (seconds since the epoch) of the first sample,
                              from the bext date and time reference in local time
"""
import ctypes
import datetime
import struct
import sys
import time


def chunks(data):
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit("not a RIFF WAVE file")
    at, end, found = 12, min(len(data), struct.unpack("<I", data[4:8])[0] + 8), []
    while at + 8 <= end:
        ident, size = data[at:at + 4].decode("latin-1"), struct.unpack("<I", data[at + 4:at + 8])[0]
        found.append((ident, data[at + 8:at + 8 + size]))
        at += 8 + size + (size & 1)
    return found


def text(raw):
    return raw.split(b"\0", 1)[0].decode("utf-8")


def bext_of(data):
    for ident, body in chunks(data):
        if ident == "bext":
            reference = struct.unpack("<Q", body[338:346])[0]
            return text(body[256:288]), text(body[320:330]), text(body[330:338]), reference
    return None


def main():
    command, path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    if command == "chunks":
        bext = bext_of(data)
        if bext:
            print("originator=%s\ndate=%s\ntime=%s\nreference=%d" % bext)
        labels = {}
        for ident, body in chunks(data):
            if ident == "LIST" and body[:4] == b"adtl":
                at = 4
                while at + 8 <= len(body):
                    sub, size = body[at:at + 4], struct.unpack("<I", body[at + 4:at + 8])[0]
                    if sub == b"labl":
                        labels[struct.unpack("<I", body[at + 8:at + 12])[0]] = text(body[at + 12:at + 8 + size])
                    at += 8 + size + (size & 1)
        for ident, body in chunks(data):
            if ident == "cue ":
                for i in range(struct.unpack("<I", body[:4])[0]):
                    identifier, _, _, _, _, offset = struct.unpack("<6I", body[4 + 24 * i:28 + 24 * i])
                    print("cue %d %s" % (offset, labels.get(identifier, "")))
    elif command == "sndfile":
        class Info(ctypes.Structure):
            _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                        ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]
        library = ctypes.CDLL("libsndfile.so.1")
        library.sf_open.restype = ctypes.c_void_p
        info = Info()
        handle = library.sf_open(path.encode(), 0x10, ctypes.byref(info))
        if not handle:
            library.sf_strerror.restype = ctypes.c_char_p
            raise SystemExit("libsndfile: " + library.sf_strerror(None).decode())
        library.sf_close(ctypes.c_void_p(handle))
        print("%d %d %d %x" % (info.frames, info.samplerate, info.channels, info.format))
    elif command == "onset":
        level = float(sys.argv[3]) * 8388608
        body = next(b for i, b in chunks(data) if i == "data")
        for frame in range(len(body) // 6):
            sample = int.from_bytes(body[frame * 6:frame * 6 + 3], "little", signed=True)
            if abs(sample) >= level:
                print(frame)
                return
        raise SystemExit("no sample reaches the level")
    elif command == "start":
        _, day, clock, reference = bext_of(data)
        midnight = datetime.datetime.strptime(day, "%Y-%m-%d")
        seconds = reference / 48000.0
        if clock != time.strftime("%H:%M:%S", time.gmtime(int(seconds))):
            raise SystemExit("the bext time %s and time reference %d disagree" % (clock, reference))
        print("%.6f" % (time.mktime(midnight.timetuple()) + seconds))


main()
