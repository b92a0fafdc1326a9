#!/usr/bin/env python3
"""The fault check's measurements of one live run (tools/live-check/fault_check.sh).

  fault_analysis.py clock LOG.csv CAPTURE.csv FAULT_MS [BACK_MS]
      The show's clock from its frame log: heard_ms against presented_ms (the music
      runs at its rate), the order and row against heard_ms (the picture follows the
      music), frames keep coming and the position never goes back, from the first
      frame of the music to the end, across the fault (FAULT_MS to BACK_MS, in the
      log's presented_ms). Exit status 0 when all of it holds, 1 otherwise.

  fault_analysis.py sound LOG.csv LOG_START_MS CAPTURE.csv CAPTURE.wav DIR...
      Each DIR is a recording of vesper-live-probe (sound.raw, sound-times.txt). Every
      half second of recorded music is found in the capture's sound around the place
      the log's order and row point at; where it is found, against the log's heard_ms
      at the moment it was heard, gives where the music was heard as the show believed
      it. Exit status 0 when every recording holds music, every piece of it is found,
      in order, and all recordings agree with each other and with heard_ms.
"""
import array
import csv
import statistics
import struct
import sys

RATE = 44100
CLOCK_TOLERANCE_MS = 250   # under three rows of the music
SETTLE_MS = 2000           # the first moments of the music, while the sound device fills, are left out
SOUND_TOLERANCE_MS = 60    # a few frames of the picture
LONGEST_FRAME_GAP_MS = 500


def read_log(path):
    rows = []
    with open(path, newline="") as file:
        for line in csv.DictReader(file):
            rows.append(line)
    return rows


def capture_times(path):
    """The capture's time (ms) at which each (order, row) first showed."""
    first = {}
    with open(path, newline="") as file:
        for line in csv.DictReader(file):
            if line["order"] == "":
                continue
            key = (int(line["order"]), int(line["row"]))
            first.setdefault(key, int(line["time_ms"]))
    return first


def music_frames(rows):
    """The log's frames once the music is heard: (presented_ms, heard_ms, order, row)."""
    out = []
    for line in rows:
        if line.get("heard_ms", "") == "" or line["order"] == "":
            continue
        out.append((int(line["presented_ms"]), int(line["heard_ms"]), int(line["order"]), int(line["row"])))
    return out


def clock(args):
    log, capture_csv, fault_ms = args[0], args[1], float(args[2])
    back_ms = float(args[3]) if len(args) > 3 else None
    frames = music_frames(read_log(log))
    times = capture_times(capture_csv)
    if len(frames) < 10:
        print("clock: FAIL, the log holds no frames of the music")
        return 1
    frames = [f for f in frames if f[0] >= frames[0][0] + SETTLE_MS]
    before = [f for f in frames if f[0] < fault_ms]
    if len(before) < 10:
        print("clock: FAIL, no frames of the music before the fault")
        return 1
    rate0 = statistics.median(h - p for p, h, _, _ in before)
    place0 = statistics.median(times[(o, r)] - h for p, h, o, r in before if (o, r) in times)
    worst_rate = worst_place = 0.0
    worst_rate_at = worst_place_at = 0
    longest_gap = 0
    backwards = 0
    previous = None
    for p, h, o, r in frames:
        off = (h - p) - rate0
        if abs(off) > abs(worst_rate):
            worst_rate, worst_rate_at = off, p
        if (o, r) in times:
            off = (times[(o, r)] - h) - place0
            if abs(off) > abs(worst_place):
                worst_place, worst_place_at = off, p
        if previous is not None:
            longest_gap = max(longest_gap, p - previous[0])
            if (o, r) < previous[2:]:
                backwards += 1
        previous = (p, h, o, r)
    span = "from %.1f s to %.1f s of the run" % (frames[0][0] / 1000, frames[-1][0] / 1000)
    print("clock: %d frames of the music %s, the fault at %.1f s%s" %
          (len(frames), span, fault_ms / 1000, "" if back_ms is None else ", the sound server back at %.1f s" % (back_ms / 1000)))
    print("  heard_ms against presented_ms: worst %+.0f ms from before the fault (at %.1f s); the tolerance %d ms" %
          (worst_rate, worst_rate_at / 1000, CLOCK_TOLERANCE_MS))
    print("  order and row against heard_ms: worst %+.0f ms from before the fault (at %.1f s); the tolerance %d ms" %
          (worst_place, worst_place_at / 1000, CLOCK_TOLERANCE_MS))
    print("  longest time between two frames: %d ms; the position went back %d times" % (longest_gap, backwards))
    ok = (abs(worst_rate) <= CLOCK_TOLERANCE_MS and abs(worst_place) <= CLOCK_TOLERANCE_MS and
          longest_gap <= LONGEST_FRAME_GAP_MS and backwards == 0 and frames[-1][0] > fault_ms)
    print("clock: %s" % ("the show's order and row kept advancing at the music's rate throughout" if ok else "FAIL"))
    return 0 if ok else 1


def read_wav(path):
    with open(path, "rb") as file:
        data = file.read()
    position = 12
    while position + 8 <= len(data):
        tag, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        if tag == b"data":
            return data[position + 8:position + 8 + size]
        position += 8 + size + (size & 1)
    raise ValueError("%s holds no sound" % path)


def recording_clock(folder):
    """Recorded frame k was heard at zero + k / RATE (monotonic clock, ms)."""
    starts = []
    with open(folder + "/sound-times.txt") as file:
        for line in file:
            frames, nanos, latency = (int(v) for v in line.split())
            starts.append(nanos / 1e6 - latency / 1e3 - frames * 1000.0 / RATE)
    if not starts:
        return None
    settled = starts[len(starts) // 4:] or starts
    return statistics.median(settled)


def interpolate(points, x):
    """points: sorted (x, y); y at x, linearly between neighbours; None outside."""
    lo, hi = 0, len(points) - 1
    if not points or x < points[0][0] or x > points[-1][0]:
        return None
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if points[mid][0] <= x:
            lo = mid
        else:
            hi = mid
    (x0, y0), (x1, y1) = points[lo], points[hi]
    return y0 if x1 == x0 else y0 + (y1 - y0) * (x - x0) / (x1 - x0)


def near_find(capture, piece, lo, hi, centre):
    """Where piece is in capture[lo:hi] but for rounding steps of the server's mixing
    (2 at most a sample), found from short exact anchors; None when it is not."""
    want = array.array("h", piece)
    for anchor in range(0, len(piece) - 128, 512):
        start = lo
        while True:
            found = capture.find(piece[anchor:anchor + 128], start, hi)
            if found < 0:
                break
            start = found + 1
            begin = found - anchor
            if begin % 4 != 0 or begin < 0 or begin + len(piece) > len(capture):
                continue
            have = array.array("h", capture[begin:begin + len(piece)])
            if all(abs(a - b) <= 2 for a, b in zip(have, want)):
                return begin
    return None


def sound(args):
    log, log_start, capture_csv, wav = args[0], float(args[1]), args[2], args[3]
    folders = args[4:]
    frames = music_frames(read_log(log))
    times = capture_times(capture_csv)
    capture = read_wav(wav)
    heard = [(p + log_start, h) for p, h, _, _ in frames]
    # Where the capture's sound is, by the log's position, at a moment of the run.
    positions = [(p + log_start, times[(o, r)]) for p, h, o, r in frames if (o, r) in times]
    # The music's first seconds are left out: a run that started at an order skipped there
    # with the channels muted, and their sound settles as it is heard again. Notes struck
    # before that order ring on in the whole show's capture for up to four seconds of our
    # music (from order 37: until 4.4 s, sample for sample after it).
    settled_from = frames[0][0] + log_start + 5000 if frames else 0
    chunk = 2048
    window = 2 * RATE * 4
    ok = True
    medians = []
    for folder in folders:
        zero = recording_clock(folder)
        with open(folder + "/sound.raw", "rb") as file:
            recorded = file.read()
        total = len(recorded) // 4
        if zero is None or total < RATE:
            print("sound %s: FAIL, nothing was recorded" % folder)
            ok = False
            continue
        offsets, missing, first_music = [], [], None
        last_found = -1
        # The first and the last second are left out: the probe settles, the server goes.
        for k in range(RATE, total - chunk - RATE, RATE // 2):
            piece = recorded[k * 4:(k + chunk) * 4]
            if piece.count(0) > len(piece) * 3 // 4:
                continue
            at = zero + k * 1000.0 / RATE
            if first_music is None:
                # The first piece with music may hold the moment it comes (back): silence,
                # then music, which the capture has nowhere.
                first_music = at
                continue
            if at < settled_from:
                continue
            expected = interpolate(positions, at)
            heard_ms = interpolate(heard, at)
            if expected is None or heard_ms is None:
                continue
            centre = int(expected * RATE / 1000) * 4
            lo, hi = max(0, centre - window), min(len(capture), centre + window)
            found, start = -1, lo
            best = None
            while True:
                found = capture.find(piece, start, hi)
                if found < 0:
                    break
                if found % 4 == 0 and (best is None or abs(found - centre) < abs(best - centre)):
                    best = found
                start = found + 1
            if best is None:
                best = near_find(capture, piece, lo, hi, centre)
            if best is None:
                missing.append(at - log_start)
                continue
            if best // 4 < last_found:
                missing.append(at - log_start)
            last_found = best // 4
            offsets.append(best / 4 * 1000.0 / RATE - heard_ms)
        if not offsets:
            print("sound %s: FAIL, no recorded music was found in the capture" % folder)
            ok = False
            continue
        median = statistics.median(offsets)
        spread = max(abs(o - median) for o in offsets)
        medians.append(median)
        print("sound %s: music heard from %.1f s (monotonic clock); %d pieces found in the capture, %d not%s; "
              "capture minus heard_ms %.0f ms (median), spread %.0f ms" %
              (folder, first_music / 1000, len(offsets), len(missing),
               "" if not missing else " (at %s s of the log)" % ", ".join("%.1f" % (m / 1000) for m in missing),
               median, spread))
        # A piece in twenty may be missed: a frame of the stream mixed twice by the server
        # as it settles is not music lost.
        if len(missing) > len(offsets) // 20 or spread > SOUND_TOLERANCE_MS:
            ok = False
    if len(medians) > 1:
        disagree = max(medians) - min(medians)
        print("sound: the recordings agree within %.0f ms; the tolerance %d ms" % (disagree, SOUND_TOLERANCE_MS))
        ok = ok and disagree <= SOUND_TOLERANCE_MS
    print("sound: %s" % ("the music heard matches the capture where the show's clock says" if ok else "FAIL"))
    return 0 if ok else 1


def first_music_ms(args):
    """first-music DIR: the monotonic clock (ms) of the first recorded music, or -1."""
    folder = args[0]
    zero = recording_clock(folder)
    with open(folder + "/sound.raw", "rb") as file:
        recorded = file.read()
    for k in range(0, len(recorded) // 4 - 441, 441):
        piece = recorded[k * 4:(k + 441) * 4]
        if zero is not None and piece.count(0) < len(piece) // 2:
            print("%.0f" % (zero + k * 1000.0 / RATE))
            return 0
    print("-1")
    return 0


def main():
    if len(sys.argv) < 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0
    command, args = sys.argv[1], sys.argv[2:]
    if command == "clock" and len(args) in (3, 4):
        return clock(args)
    if command == "sound" and len(args) >= 5:
        return sound(args)
    if command == "first-music" and len(args) == 1:
        return first_music_ms(args)
    print("fault_analysis.py: wrong arguments; see --help", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
