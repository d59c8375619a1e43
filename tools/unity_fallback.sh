#!/usr/bin/env bash
# Compiler launcher of the test programs, which are built in unity batches (several test
# files compiled as one). Two files of a batch may each hold a helper of the same name in an
# anonymous namespace, or a macro or using-directive that the next file trips over; then
# the batch does not compile as one. In that case this compiles each file of the batch on
# its own and joins the objects into the batch's object file with a relocatable link, so
# such a clash costs time, never the build. A genuine error still fails, with the error of
# the file that holds it.
#
# Usage (as CMake's CXX_COMPILER_LAUNCHER): unity_fallback.sh [LAUNCHER...] COMPILER ARGS...
# The command line must hold "-c SOURCE" and "-o OBJECT"; "-MF DEPFILE" is kept up to date.
# Any other source file is compiled unchanged.
set -uo pipefail

args=("$@")
src=""; obj=""; dep=""
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -c) src="${args[i + 1]}" ;;
    -o) obj="${args[i + 1]}" ;;
    -MF) dep="${args[i + 1]}" ;;
  esac
done
case "$(basename -- "$src")" in
  unity_*) ;;
  *) exec "$@" ;;
esac

log="$(mktemp)"
trap 'rm -f "$log" "$log".*' EXIT
if "$@" > "$log" 2>&1; then
  cat "$log"
  exit 0
fi

# The batch's files: one '#include "<path>"' line each, the path absolute or relative to
# the batch's own folder.
files=()
while read -r f; do
  case "$f" in
    /*) files+=("$f") ;;
    *) files+=("$(dirname -- "$src")/$f") ;;
  esac
done < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$src")
if [ ${#files[@]} -eq 0 ]; then
  cat "$log" >&2
  exit 1
fi

{
  echo "note: $(basename -- "$src") did not compile as one; compiling its ${#files[@]} files one" \
       "by one. Renaming the clashing names keeps the batch fast:"
  grep -m 3 'error:' "$log"
} >&2

parts=()
deps=()
status=0
for ((k = 0; k < ${#files[@]}; k++)); do
  one=("${args[@]}")
  for ((i = 0; i + 1 < ${#one[@]}; i++)); do
    case "${one[i]}" in
      -c) one[i + 1]="${files[k]}" ;;
      -o) one[i + 1]="$obj.part$k.o" ;;
      -MF) one[i + 1]="$obj.part$k.d" ;;
    esac
  done
  if "${one[@]}"; then
    parts+=("$obj.part$k.o")
    deps+=("$obj.part$k.d")
  else
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  rm -f "$obj" "${parts[@]}" "${deps[@]}"
  exit 1
fi

ld -r -o "$obj" "${parts[@]}" || exit 1
if [ -n "$dep" ]; then
  # One rule naming the batch's object and every header that any of its files read.
  {
    printf '%s: %s' "$obj" "$src"
    cat "${deps[@]}" 2>/dev/null | tr -d '\\' | tr -s ' \t\n' '\n' | grep -v ':$' | sort -u \
      | while read -r d; do printf ' \\\n  %s' "$d"; done
    printf '\n'
  } > "$dep"
fi
rm -f "${parts[@]}" "${deps[@]}"
