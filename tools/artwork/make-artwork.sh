#!/usr/bin/env bash
# Draws the window's artwork: the 16 IMAGE_DATA JPEG pictures that data/vorunda.rc embeds,
# at the sizes the skin (data/config.utf8.ini) lays its controls out for.
#
#   bash tools/artwork/make-artwork.sh [OUTPUT_FOLDER]     (default: data/)
#
# Everything is drawn with ImageMagick from shapes, gradients and the Tahoma faces of
# fonts-wine, so the same ImageMagick gives the same bytes on every run: the pictures carry
# no dates, profiles or comments (-strip), and their chroma is kept at full resolution
# (4:4:4) with a high quality so that the small marks keep clean edges.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/data}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

font_bold=/usr/share/wine/fonts/tahomabd.ttf
for f in "$font_bold"; do
  [[ -r $f ]] || { echo "make-artwork: $f is missing (Debian package fonts-wine)" >&2; exit 1; }
done

# Palette: a calm blue header, white working surface, light grey-blue frames.
band_top='#2c5f93'; band_bottom='#1d4470'; band_edge='#15345a'
accent='#4f95d6'
surface='#ffffff'; frame='#c9d4df'; footer='#e9eef3'
ink='#1d4470'

# The JPEG writer: sRGB true colour even for grey pictures, no metadata, 4:4:4 chroma.
jpeg() {
  convert "$1" -colorspace sRGB -type TrueColor -strip -interlace none \
    -sampling-factor 1x1 -quality "${3:-95}" "$out/$2"
}

# --- The main picture, 800 x 575: the whole window behind its controls. -------------------
convert -size 800x575 xc:"$surface" \
  \( -size 800x66 gradient:"$band_top-$band_bottom" \) -geometry +0+0 -composite \
  \( -size 800x40 gradient:'#e9f1f9-#ffffff' \) -geometry +0+68 -composite \
  -fill "$accent" -draw 'rectangle 0,66 799,67' \
  -fill "$footer" -draw 'rectangle 0,548 799,574' \
  -fill "$frame" -draw 'rectangle 0,547 799,547' \
  "$tmp/base.png"

# The product's mark in the header: a shield with a tick.
convert "$tmp/base.png" \
  -fill '#e8f1fb' -stroke none \
  -draw 'path "M 38,13 L 55,19 L 55,31 Q 55,46 38,54 Q 21,46 21,31 L 21,19 Z"' \
  -fill '#3a7cc0' \
  -draw 'path "M 38,17 L 51,22 L 51,31 Q 51,43 38,50 Q 25,43 25,31 L 25,22 Z"' \
  -fill none -stroke white -strokewidth 3.2 -draw 'polyline 30,33 36,39 46,26' \
  -stroke none -fill white -font "$font_bold" -pointsize 30 -annotate +66+45 'Vorunda' \
  "$tmp/main1.png"

# Minimise (735,1 28x16) and close (765,1 28x16) marks: the program lays invisible hot areas
# exactly over these two rectangles.
convert "$tmp/main1.png" \
  -fill '#3d72a8' -stroke '#5b8ec3' -strokewidth 1 -draw 'roundrectangle 735,1 762,16 3,3' \
  -fill '#c9473c' -stroke '#dd6a60' -strokewidth 1 -draw 'roundrectangle 765,1 792,16 3,3' \
  -stroke white -strokewidth 2 -draw 'line 744,11 753,11' \
  -stroke white -strokewidth 2 -draw 'line 775,5 782,12' -draw 'line 782,5 775,12' \
  "$tmp/main2.png"

# The window's own 1-pixel edge. The working surface stays plain white: the exit page
# writes its choices over the same area where the counters and the scan line sit, so a
# frame drawn there would cut through its texts.
convert "$tmp/main2.png" -fill none -stroke "$band_edge" -strokewidth 1 \
  -draw 'rectangle 0,0 799,574' "$tmp/main.png"
jpeg "$tmp/main.png" main.jpg 95

# --- Counter panel, 239 x 24 (three of them sit side by side, text drawn centred). --------
convert -size 237x22 gradient:'#fbfcfe-#e3eaf2' -bordercolor '#b7c5d4' -border 1 "$tmp/panel.png"
jpeg "$tmp/panel.png" panel.jpg

# --- Buttons, 147 x 29: normal and red (text drawn centred by the program). --------------
button() {  # name top bottom edge highlight
  convert -size 147x29 xc:"$surface" \
    \( -size 145x27 gradient:"$2-$3" \) -geometry +1+1 -composite \
    -fill none -stroke "$4" -strokewidth 1 -draw 'roundrectangle 0,0 146,28 4,4' \
    -stroke "$5" -draw 'line 3,1 143,1' \
    "$tmp/$1.png"
}
button button '#fdfefe' '#d6dee8' '#7f93aa' '#ffffff'
button red_button '#ffb09f' '#ec5f4c' '#a8332a' '#ffd2c8'
jpeg "$tmp/button.png" button.jpg
jpeg "$tmp/red_button.png" red_button.jpg

# --- Progress bar, 720 x 20: an empty track and the same track filled. --------------------
convert -size 718x18 gradient:'#e6ebf1-#f9fbfc' -bordercolor '#a9b8c8' -border 1 \
  "$tmp/empty_indicator.png"
convert -size 718x18 gradient:'#b6e3a4-#5cb04b' \
  -fill '#d8f1ce' -draw 'rectangle 0,0 717,0' \
  -bordercolor '#3f8a33' -border 1 "$tmp/full_indicator.png"
jpeg "$tmp/empty_indicator.png" empty_indicator.jpg
jpeg "$tmp/full_indicator.png" full_indicator.jpg

# --- Help button, 17 x 17: a blue disc with a question mark, on the white surface. -------
# The disc is drawn at four times the size and reduced, for a round edge; the mark is set
# at the final size, so its strokes stay sharp.
convert -size 68x68 xc:"$surface" \
  -fill '#1f6fc0' -stroke '#15589c' -strokewidth 3 -draw 'circle 33.5,33.5 33.5,2.5' \
  -resize 17x17 \
  -fill white -font "$font_bold" -pointsize 13 -gravity center -annotate +0+0 '?' \
  "$tmp/help.png"
jpeg "$tmp/help.png" help.jpg 98

# --- Information panel, 720 x 80: pale, with an "i" disc left of the text box (x 33 on). --
convert -size 718x78 gradient:'#fffdf4-#fff3d6' -bordercolor '#e2c36f' -border 1 \
  -fill '#d79a1e' -stroke none -draw 'circle 17,18 17,8' \
  -fill white -draw 'rectangle 16,16 18,24' -draw 'rectangle 16,12 18,14' \
  "$tmp/info_panel.png"
jpeg "$tmp/info_panel.png" info_panel.jpg

# --- Warning panel, 720 x 52: red band, a warning sign left of the centred white text. ----
convert -size 720x52 xc:"$surface" \
  \( -size 720x52 gradient:'#de4a3e-#b3281f' \) -geometry +0+0 -composite \
  -fill none -stroke '#8f1d16' -strokewidth 1 -draw 'roundrectangle 0,0 719,51 5,5' \
  -stroke none -fill white -draw 'polygon 30,11 48,41 12,41' \
  -fill '#c9362c' -draw 'rectangle 29,20 31,32' -draw 'rectangle 29,35 31,37' \
  "$tmp/warning_panel.png"
jpeg "$tmp/warning_panel.png" warning_panel.jpg

# --- Location icon, 10 x 9: a small folder, filling its box (it sits on tinted rows). ----
convert -size 10x9 xc:'#e9b949' \
  -fill '#f6d57c' -draw 'rectangle 0,3 9,8' \
  -fill '#c99625' -draw 'rectangle 0,0 4,1' -draw 'rectangle 0,2 9,2' \
  -fill '#b5861c' -draw 'rectangle 0,8 9,8' \
  "$tmp/location_icon.png"
jpeg "$tmp/location_icon.png" location_icon.jpg 98

# --- Plus and minus boxes, 9 x 9. ---------------------------------------------------------
box() {  # name with_vertical_bar
  convert -size 7x7 gradient:'#ffffff-#dfe6ee' -bordercolor '#7f93aa' -border 1 \
    -fill '#1d3a5c' -draw 'rectangle 2,4 6,4' "$tmp/$1.png"
  if [[ $2 == yes ]]; then
    convert "$tmp/$1.png" -fill '#1d3a5c' -draw 'rectangle 4,2 4,6' "$tmp/$1.png"
  fi
}
box plus_box yes
box minus_box no
jpeg "$tmp/plus_box.png" plus_box.jpg 98
jpeg "$tmp/minus_box.png" minus_box.jpg 98

# --- Radio buttons, 12 x 12, on the white surface. ----------------------------------------
convert -size 48x48 xc:"$surface" -fill '#f3f6f9' -stroke '#6f86a0' -strokewidth 4 \
  -draw 'circle 23.5,23.5 23.5,3' -resize 12x12 "$tmp/unselected_radio.png"
convert -size 48x48 xc:"$surface" -fill '#f3f6f9' -stroke '#2f6cb0' -strokewidth 4 \
  -draw 'circle 23.5,23.5 23.5,3' -stroke none -fill '#1f62b0' -draw 'circle 23.5,23.5 23.5,13' \
  -resize 12x12 "$tmp/selected_radio.png"
jpeg "$tmp/unselected_radio.png" unselected_radio.jpg 98
jpeg "$tmp/selected_radio.png" selected_radio.jpg 98

# --- Check boxes, 13 x 13. ----------------------------------------------------------------
convert -size 11x11 gradient:'#ffffff-#e6ecf2' -bordercolor '#6f86a0' -border 1 \
  "$tmp/unchecked_checkbox.png"
convert -size 52x52 xc:none -fill none -stroke '#17529a' -strokewidth 9 \
  -draw 'polyline 10,26 21,37 42,13' -resize 13x13 "$tmp/tick.png"
convert "$tmp/unchecked_checkbox.png" "$tmp/tick.png" -composite "$tmp/checked_checkbox.png"
jpeg "$tmp/unchecked_checkbox.png" unchecked_checkbox.jpg 98
jpeg "$tmp/checked_checkbox.png" checked_checkbox.jpg 98
