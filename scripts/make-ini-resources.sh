#!/usr/bin/env bash
# Writes the INI resources the program embeds from their readable sources:
# data/NAME.utf8.ini (UTF-8, LF) becomes data/NAME.ini (UTF-16LE with a byte-order mark,
# CR LF). A source whose last line has no line break gives a resource without one.
# The test resources_data_files checks that every resource matches its source.
set -euo pipefail
data=$(cd "$(dirname "$0")/../data" && pwd)
for source in "$data"/*.utf8.ini; do
  target=${source%.utf8.ini}.ini
  { printf '\xff\xfe'; perl -pe 's/\n/\r\n/' "$source" | iconv -f UTF-8 -t UTF-16LE; } > "$target.tmp"
  mv "$target.tmp" "$target"
  echo "wrote $target"
done
