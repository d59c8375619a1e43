#!/usr/bin/env bash
# Two runs of each asset tool give identical bytes: the fonts, the pictures, the sounds,
# their contact sheets and the resource file made afresh from the project's assets into a
# new program folder are the same, file for file, as those the build made into its own.
# Usage: asset_tools_repeat_test.sh MAKE_FONTS MAKE_ART MAKE_SOUNDS RESOURCE_COMPILER ASSETS BUILD_DIR
set -euo pipefail
make_fonts="$1" make_art="$2" make_sounds="$3" compiler="$4" assets="$5" built="$6"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
export ASAN_OPTIONS=detect_leaks=0
"$make_fonts" "$dir" >/dev/null
"$make_art" "$assets" "$dir" >/dev/null
"$make_sounds" "$assets" "$dir" >/dev/null
"$compiler" "$assets/resources" "$dir/tarvel.res" "$dir" >/dev/null
count=0
while IFS= read -r -d '' file; do
  name="${file#"$dir"/}"
  if ! cmp -s "$file" "$built/$name"; then
    echo "$name differs from the build's own" >&2
    exit 1
  fi
  count=$((count + 1))
done < <(find "$dir" -type f -print0)
if [ "$count" -lt 5 ]; then
  echo "only $count files were made" >&2
  exit 1
fi
echo "$count files alike"
