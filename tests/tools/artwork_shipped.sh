#!/usr/bin/env bash
# The shipped pictures are exactly what the artwork generator draws (byte for byte, with
# Debian 12's ImageMagick), data/vorunda.rc embeds each of them under its name, and each
# has the size the skin lays its controls out for; the main picture shows the close and
# minimise marks where CONFIG places their invisible controls.
#   artwork_shipped.sh GENERATOR DATA_FOLDER
set -u
generator=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

bash "$generator" "$work" || { echo "FAIL: the generator failed"; exit 1; }

# name in the resource script, file, width x height
while read -r name file size; do
  if ! grep -qx "$name IMAGE_DATA \"$file\"" "$data/vorunda.rc"; then
    echo "FAIL: vorunda.rc has no line '$name IMAGE_DATA \"$file\"'"; fail=1
  fi
  if ! cmp -s "$work/$file" "$data/$file"; then
    echo "FAIL: regenerating $file gives other bytes than $data/$file"; fail=1
  fi
  got=$(identify -format '%m %wx%h' "$data/$file" 2>/dev/null)
  if [ "$got" != "JPEG $size" ]; then
    echo "FAIL: $file is '$got', not 'JPEG $size'"; fail=1
  fi
done <<'TABLE'
IDR_MAIN main.jpg 800x575
IDR_PANEL panel.jpg 239x24
IDR_BUTTON button.jpg 147x29
IDR_RED_BUTTON red_button.jpg 147x29
IDR_EMPTY_INDICATOR empty_indicator.jpg 720x20
IDR_FULL_INDICATOR full_indicator.jpg 720x20
IDR_HELP help.jpg 17x17
IDR_INFO_PANEL info_panel.jpg 720x80
IDR_WARNING_PANEL warning_panel.jpg 720x52
IDR_LOCATION_ICON location_icon.jpg 10x9
IDR_MINUS_BOX minus_box.jpg 9x9
IDR_PLUS_BOX plus_box.jpg 9x9
IDR_SELECTED_RADIO selected_radio.jpg 12x12
IDR_UNSELECTED_RADIO unselected_radio.jpg 12x12
IDR_CHECKED_CHECKBOX checked_checkbox.jpg 13x13
IDR_UNCHECKED_CHECKBOX unchecked_checkbox.jpg 13x13
TABLE

# No picture carries metadata segments that could differ between runs or machines: the
# markers before the image data are only JFIF (APP0), tables, frame and scan headers.
markers=$(python3 - "$data"/*.jpg <<'PY'
import sys
for path in sys.argv[1:]:
    b = open(path, 'rb').read()
    i, seen = 2, []
    while i + 4 <= len(b) and b[i] == 0xFF:
        m = b[i + 1]
        seen.append('%02X' % m)
        if m == 0xDA:
            break
        i += 2 + int.from_bytes(b[i + 2:i + 4], 'big')
    print(path, ' '.join(seen))
PY
)
while read -r file list; do
  for m in $list; do
    case $m in E0|DB|C4|C0|C2|DD|DA) ;; *) echo "FAIL: $file carries segment FF$m"; fail=1 ;; esac
  done
  [[ $list == E0* && $list == *DA ]] || { echo "FAIL: $file is not a plain JFIF stream ($list)"; fail=1; }
done <<<"$markers"
# The close and minimise controls are invisible hot areas where CONFIG places them: the
# main picture must show a light mark inside each rectangle, on a band that has none
# beside them.
config=$data/config.utf8.ini
key() { sed -n "s/^$1=\([0-9]*\).*/\1/p" "$config" | tr -d '\r'; }
light_pixels() {  # WxH+X+Y
  convert "$data/main.jpg" -crop "$1" +repage -colorspace gray -threshold 85% \
    -format '%[fx:round(mean*w*h)]' info:
}
for control in CloseButton MinimizeButton; do
  x=$(key ${control}X) y=$(key ${control}Y) w=$(key ${control}Width) h=$(key ${control}Height)
  inside=$(light_pixels "${w}x${h}+$x+$y")
  [ "${inside:-0}" -ge 8 ] || { echo "FAIL: no mark in the main picture where $control is ($x,$y ${w}x$h)"; fail=1; }
done
x=$(key MinimizeButtonX) y=$(key MinimizeButtonY) w=$(key MinimizeButtonWidth) h=$(key MinimizeButtonHeight)
beside=$(light_pixels "${w}x${h}+$((x - w - 2))+$y")
[ "$beside" = 0 ] || { echo "FAIL: light marks left of the minimise mark ($beside pixels)"; fail=1; }

[ "$(ls "$work"/*.jpg | wc -l)" = 16 ] || { echo "FAIL: the generator drew $(ls "$work"/*.jpg | wc -l) pictures, not 16"; fail=1; }
[ $fail = 0 ] && echo "16 pictures reproduced, embedded and of their sizes; close and minimise marks where CONFIG places them"
exit $fail
