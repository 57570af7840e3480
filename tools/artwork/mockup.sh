#!/usr/bin/env bash
# Composes the pictures at the places the skin gives their controls, with sample texts in
# the skin's fonts and colours, into PNG mock-ups of the start, results and exit pages, to
# look at the artwork as the window will show it.
#
#   bash tools/artwork/mockup.sh [PICTURE_FOLDER] [OUTPUT_FOLDER]   (defaults: data/, /tmp)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
pics=${1:-$root/data}
out=${2:-/tmp}
regular=/usr/share/wine/fonts/tahoma.ttf
bold=/usr/share/wine/fonts/tahomabd.ttf

at() { echo "$pics/$1.jpg" -geometry "+$2+$3" -composite; }
# text FONT SIZE COLOUR X Y TEXT: X, Y the top-left corner of the text's cell.
text() { echo -font "$1" -pointsize "$2" -fill "$3" -annotate "+$4+$(( $5 + $2 * 4 / 5 ))" "$6"; }

chrome=(
  $(at help 649 78)
  -font "$regular" -pointsize 16 -fill 'rgb(0,97,199)' -annotate +670+92 'Help'
  -font "$regular" -pointsize 16 -fill 'rgb(140,140,150)' -annotate +10+567 'Copyright (C) 2026 Vorunda. Last update: 19.03.2010 23:16:44'
  -font "$regular" -pointsize 16 -fill 'rgb(0,97,199)' -annotate +668+566 'www.vorunda.example'
)
panels=(
  $(at panel 40 169) $(at panel 280 169) $(at panel 520 169)
  -font "$regular" -pointsize 16 -fill black
  -annotate +80+187 'Processes scanned: 0' -annotate +300+187 'Malware Traces scanned: 0'
  -annotate +565+187 'Objects detected: 0'
)
list=(-fill white -stroke 'rgb(127,157,185)' -draw 'rectangle 40,228 759,407' -stroke none
  -fill 'rgb(232,236,240)' -draw 'rectangle 41,229 758,246'
  -font "$bold" -pointsize 14 -fill black -annotate +48+242 'Diagnosis' -annotate +407+242 'Details')

convert "$pics/main.jpg" "${chrome[@]}" "${panels[@]}" "${list[@]}" \
  $(at button 329 460) -font "$regular" -pointsize 16 -fill black -annotate +386+480 'Start' \
  $(at checked_checkbox 40 523) \
  -font "$regular" -pointsize 16 -fill 'rgb(0,97,199)' -annotate +61+535 'I accept the licence terms' \
  "$out/mockup-start.png"

convert "$pics/main.jpg" "${chrome[@]}" "${panels[@]}" "${list[@]}" \
  $(at warning_panel 40 116) \
  -font "$bold" -pointsize 26 -fill white -annotate +205+151 'ATTENTION: 1 INFECTION FOUND!' \
  -font "$bold" -pointsize 18 -fill 'rgb(56,102,162)' -annotate +40+222 'Scanning:' \
  -font "$regular" -pointsize 16 -fill black -annotate +120+221 'Finished!' \
  -font "$bold" -pointsize 16 -fill 'rgb(0,97,199)' -annotate +640+217 'Save log' \
  -fill 'rgb(255,201,175)' -draw 'rectangle 41,247 758,295' \
  $(at minus_box 51 267) $(at location_icon 69 284) \
  -font "$bold" -pointsize 16 -fill 'rgb(0,97,199)' -annotate +45+260 'Trojan.Win32.Example' \
  -font "$regular" -pointsize 14 -fill black -annotate +403+260 '1 active file - high risk' \
  -font "$regular" -pointsize 14 -fill 'rgb(140,140,150)' -annotate +87+292 'C:\examplebad\svc.exe' \
  $(at plus_box 51 315) \
  $(at info_panel 40 418) \
  -font "$bold" -pointsize 14 -fill 'rgb(255,0,6)' -annotate +73+438 'Your computer is infected with 1 malware.' \
  -annotate +73+454 'Clean it now and protect it from new threats.' \
  $(at red_button 458 507) -font "$regular" -pointsize 16 -fill black -annotate +500+527 'Clean/Protect' \
  $(at button 616 508) -annotate +675+528 'Exit' \
  "$out/mockup-results.png"

convert "$pics/main.jpg" "${chrome[@]}" \
  $(at unselected_radio 66 158) $(at selected_radio 66 243) \
  $(at unselected_radio 66 330) $(at unselected_radio 66 416) \
  -font "$bold" -pointsize 18 -fill 'rgb(255,0,25)' \
  -annotate +90+170 'Buy protection' -annotate +90+256 'Continue with a deep scan' \
  -annotate +90+343 'Remind me in 30 days' -annotate +90+430 'Exit' \
  -font "$bold" -pointsize 13 -fill 'rgb(113,113,113)' \
  -annotate +90+196 'Protect this PC for a year.' -annotate +90+283 'Look deeper for hidden threats.' \
  -annotate +90+369 'A reminder starts the quick check again.' -annotate +90+456 'Leave now.' \
  $(at button 40 508) -font "$regular" -pointsize 16 -fill black -annotate +83+528 'Previous' \
  $(at button 616 508) -annotate +675+528 'Next' \
  "$out/mockup-exit.png"
echo "$out/mockup-start.png $out/mockup-results.png $out/mockup-exit.png"
