#!/usr/bin/python3
"""Checks a console scanner's JSON report for the end-to-end tests.

Usage: check_report.py REPORT.json TRACE_HITS [NAME=LOCATION ...]
Each NAME=LOCATION is one hit: the detection NAME must list exactly these locations, as
often as they are given (locations compare without regard to letter case); TRACE_HITS is
the expected traces= value. The report must be of a complete scan. Prints what differs and
exits 1 when anything does.
"""
import json
import sys


def main():
    report = json.load(open(sys.argv[1], encoding="utf-8"))
    expected_hits = int(sys.argv[2])
    problems = []
    if report.get("status") != "complete" or report.get("error") is not None:
        problems.append("status %r, error %r" % (report.get("status"), report.get("error")))
    counters = report["counters"]
    if counters["traceHits"] != expected_hits:
        problems.append("traceHits is %d, expected %d" % (counters["traceHits"], expected_hits))
    if counters["progressPercent"] != 100:
        problems.append("progress ended at %d" % counters["progressPercent"])
    found = {}
    for detection in report["detections"]:
        found.setdefault(detection["name"], []).extend(l.lower() for l in detection["locations"])
    wanted = {}
    for pair in sys.argv[3:]:
        name, location = pair.split("=", 1)
        wanted.setdefault(name, []).append(location.lower())
    for name, locations in wanted.items():
        if sorted(found.get(name, [])) != sorted(locations):
            problems.append("%s at %s, expected %s" % (name, found.get(name), locations))
    for name in found:
        if name not in wanted:
            problems.append("unexpected detection %s at %s" % (name, found[name]))
    for p in problems:
        print("report: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
