#!/usr/bin/env python3
"""Pixel checks of screenshots against the shipped pictures, through ImageMagick.

  screen_pixels.py same SHOT X Y PICTURE PX PY    the screen pixel equals the picture's
  screen_pixels.py differs SHOT1 SHOT2 X Y W H     the two screenshots differ in the box
  screen_pixels.py colour SHOT X Y R G B           the screen pixel is that colour

Screen and picture pixels may differ by a few levels per channel (JPEG decoders round
differently); 'same' allows 12. Exit status 0 when the check holds, 1 otherwise.
"""
import subprocess
import sys

TOLERANCE = 12


def rgb(path):
    size = subprocess.run(["convert", path, "-format", "%w %h", "info:"], check=True,
                          capture_output=True, text=True).stdout.split()
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout
    return int(size[0]), data


def pixel(image, x, y):
    width, data = image
    at = (y * width + x) * 3
    return tuple(data[at:at + 3])


def main(argv):
    if argv[1] == "same":
        shot, x, y, picture, px, py = argv[2], int(argv[3]), int(argv[4]), argv[5], int(argv[6]), int(argv[7])
        seen, wanted = pixel(rgb(shot), x, y), pixel(rgb(picture), px, py)
        if max(abs(a - b) for a, b in zip(seen, wanted)) <= TOLERANCE:
            return 0
        print("screen (%d,%d) is %s, %s (%d,%d) is %s" % (x, y, seen, picture, px, py, wanted))
        return 1
    if argv[1] == "differs":
        one, two = rgb(argv[2]), rgb(argv[3])
        x, y, w, h = (int(v) for v in argv[4:8])
        for row in range(y, y + h):
            for column in range(x, x + w):
                if pixel(one, column, row) != pixel(two, column, row):
                    return 0
        print("the box %d,%d %dx%d is the same in both screenshots" % (x, y, w, h))
        return 1
    if argv[1] == "colour":
        shot, x, y = argv[2], int(argv[3]), int(argv[4])
        seen, wanted = pixel(rgb(shot), x, y), tuple(int(v) for v in argv[5:8])
        if max(abs(a - b) for a, b in zip(seen, wanted)) <= TOLERANCE:
            return 0
        print("screen (%d,%d) is %s, not %s" % (x, y, seen, wanted))
        return 1
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
