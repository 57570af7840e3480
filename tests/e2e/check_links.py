#!/usr/bin/env python3
"""The addresses a run of the program opened, against those it must open.

  check_links.py EXPECTED RECORDED PORT

EXPECTED and RECORDED hold one address a line. They must be equal line by line, in order.
Then every http address is asked of the update server on 127.0.0.1:PORT (following its
redirects): each must end in a 200 answer from that same server. Exit status 0 when all
holds; every difference is printed.
"""
import sys
import urllib.parse
import urllib.request


def lines(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\r\n") for line in f if line.strip()]


def main(argv):
    expected, recorded, port = lines(argv[1]), lines(argv[2]), argv[3]
    status = 0
    if expected != recorded:
        status = 1
        print("opened addresses differ")
        for i in range(max(len(expected), len(recorded))):
            e = expected[i] if i < len(expected) else "(nothing)"
            r = recorded[i] if i < len(recorded) else "(nothing)"
            print(("   " if e == r else "!= ") + "expected " + e + "\n    opened   " + r)
    for address in recorded:
        if not address.startswith("http://"):
            continue
        # The program passes names unescaped; a browser escapes blanks and the like itself.
        quoted = urllib.parse.quote(address, safe=":/?&=%.+-_~")
        try:
            with urllib.request.urlopen(quoted, timeout=10) as reply:
                final = urllib.parse.urlsplit(reply.geturl())
                ok = reply.status == 200 and final.netloc == "127.0.0.1:" + port
                print(reply.status, address, "->", reply.geturl())
        except Exception as error:  # an HTTP error status or no answer at all
            ok = False
            print("no page for", address + ":", error)
        if not ok:
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
