#!/usr/bin/env python3
"""A scan log the program saved, against the text it must hold.

  check_log.py [--incomplete=LINE] [--traces-scanned=N] LOG STRINGS_INI LAST_UPDATE FILE_HITS TRACE_HITS LOCATION=NAME...

LOG is the saved file (UTF-16LE, no byte-order mark, CR LF lines). STRINGS_INI is the
readable language table whose [log] texts label the lines; LAST_UPDATE the skin's date as
the window shows it. The LOCATION=NAME pairs are the detected locations in list order.
Every line must be the expected one; the scanned counts (which depend on the machine) must
be whole numbers, the traces scanned above zero, and the start, end and duration must be
times of the language's formats with the duration not longer than the run allows.
With --traces-scanned the traces scanned must be exactly N (0 when the program's trace
database did not verify). With --incomplete, the scan could not find out: LINE and an empty line follow the first
empty line (and a log without them is wrong); without it, a log with them is wrong.
Exit status 0 when the log is right; the first difference is printed otherwise.
"""
import re
import sys


def log_strings(path):
    texts, inside = {}, False
    with open(path, encoding="utf-8-sig") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("["):
                inside = line.lower() == "[log]"
            elif inside and "=" in line:
                key, value = line.split("=", 1)
                texts[key.lower()] = value
    return texts


def main(argv):
    incomplete, traces_scanned = None, r"[1-9]\d*"
    while len(argv) > 1 and argv[1].startswith("--"):
        option, _, value = argv[1].partition("=")
        if option == "--incomplete":
            incomplete = value
        elif option == "--traces-scanned":
            traces_scanned = re.escape(value)
        else:
            print("unknown option", argv[1])
            return 2
        argv = argv[:1] + argv[2:]
    log_path, strings_path, last_update = argv[1], argv[2], argv[3]
    file_hits, trace_hits = argv[4], argv[5]
    detections = [pair.split("=", 1) for pair in argv[6:]]
    s = log_strings(strings_path)
    raw = open(log_path, "rb").read()
    if raw.startswith(b"\xff\xfe"):
        print("the log starts with a byte-order mark")
        return 1
    text = raw.decode("utf-16-le")
    if not text.endswith("\r\n"):
        print("the log's last line has no CR LF")
        return 1
    got = text[:-2].split("\r\n")

    number = r"\d+"
    stamp = r"\S+ \d{1,2}:\d{2}:\d{2}"
    title = re.escape(s["title"]).replace(re.escape("%s"), r"\d+(\.\d+)*")
    # Each expected line: a literal text, or (pattern,) for a value that varies.
    expected = [(title,), s["lastupdate"] + " " + last_update, ""]
    if incomplete is not None:
        expected += [incomplete, ""]
    expected += [s["scansettings"], "",
                s["scantype"], s["objects"], s["cleaning"], (re.escape(s["scanstart"]) + stamp,), ""]
    expected += [location + " " + s.get("detected", "") + name for location, name in detections]
    expected += ["", s["scanned"], "",
                 (re.escape(s["files"]) + number,), (re.escape(s["traces"]) + traces_scanned,),
                 s["cookies"] + "0", (re.escape(s["processes"]) + r"[1-9]\d*",), "",
                 s["found"], "",
                 s["files"] + file_hits, s["traces"] + trace_hits, s["cookies"] + "0",
                 s["processes"] + "0", "",
                 (re.escape(s["scanend"]) + stamp,), (re.escape(s["scantime"]) + r"\d{1,2}:\d{2}:\d{2}",)]
    for i in range(max(len(expected), len(got))):
        want = expected[i] if i < len(expected) else "(no line)"
        line = got[i] if i < len(got) else "(no line)"
        ok = re.fullmatch(want[0], line) if isinstance(want, tuple) else want == line
        if not ok:
            print("line %d: expected %r, found %r" % (i + 1, want[0] if isinstance(want, tuple) else want, line))
            return 1
    # The duration is the scan's: well under the ten minutes a run of the test may take.
    hours, minutes, _ = got[-1][len(s["scantime"]):].split(":")
    if int(hours) != 0 or int(minutes) >= 10:
        print("implausible scan time:", got[-1])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
