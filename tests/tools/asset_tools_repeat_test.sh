#!/usr/bin/env bash
# Two runs of each asset tool give identical bytes: the fonts, the pictures, the sounds,
# their contact sheets and the resource file made twice from the project's assets into two
# fresh program folders are the same file for file.
# Usage: asset_tools_repeat_test.sh MAKE_FONTS MAKE_ART MAKE_SOUNDS RESOURCE_COMPILER ASSETS
set -euo pipefail
make_fonts="$1" make_art="$2" make_sounds="$3" compiler="$4" assets="$5"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
export ASAN_OPTIONS=detect_leaks=0
for run in one two; do
  out="$dir/$run"
  mkdir -p "$out"
  "$make_fonts" "$out" >/dev/null
  "$make_art" "$assets" "$out" >/dev/null
  "$make_sounds" "$assets" "$out" >/dev/null
  "$compiler" "$assets/resources" "$out/tarvel.res" "$out" >/dev/null
done
count="$(find "$dir/one" -type f | wc -l)"
if [ "$count" -lt 5 ]; then
  echo "only $count files were made" >&2
  exit 1
fi
diff -r "$dir/one" "$dir/two"
echo "$count files alike"
