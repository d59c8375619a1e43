#!/usr/bin/env bash
# Checks tools/unity_fallback.sh: a unity batch whose two files define the same name in
# their anonymous namespaces still builds, each file keeping its own definition, with a
# dependency file that names both; a genuine error in a file still fails the build.
# Usage: unity_fallback_test.sh TOOL COMPILER
set -euo pipefail
tool="$1"
cxx="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
mkdir src obj

cat > src/first.cpp <<'CPP'
namespace {
int value() { return 1; }
}
extern "C" int first_value() { return value(); }
CPP
cat > src/second.cpp <<'CPP'
namespace {
int value() { return 2; }
}
extern "C" int second_value() { return value(); }
CPP
cat > src/main.cpp <<'CPP'
extern "C" int first_value();
extern "C" int second_value();
int main() { return first_value() == 1 && second_value() == 2 ? 0 : 1; }
CPP
printf '/* generated */\n#include "%s"\n#include "%s"\n' ../src/first.cpp ../src/second.cpp \
  > obj/unity_0.cpp

compile() { "$tool" "$cxx" -std=c++20 -MD -MT obj/unity_0.cpp.o -MF obj/unity_0.cpp.o.d \
  -o obj/unity_0.cpp.o -c obj/unity_0.cpp; }

if "$cxx" -std=c++20 -o obj/plain.o -c obj/unity_0.cpp 2>/dev/null; then
  echo "FAIL: the two files were meant to clash when compiled as one" >&2
  exit 1
fi
compile 2> obj/note.txt || { cat obj/note.txt >&2; echo "FAIL: the batch did not build" >&2; exit 1; }
grep -q "did not compile as one" obj/note.txt || { echo "FAIL: no note about the clash" >&2; exit 1; }
for f in first.cpp second.cpp; do
  grep -q "src/$f" obj/unity_0.cpp.o.d || { echo "FAIL: depfile lacks $f" >&2; exit 1; }
done
"$cxx" -o obj/program src/main.cpp obj/unity_0.cpp.o
obj/program || { echo "FAIL: a file did not keep its own definition" >&2; exit 1; }

# A batch without a clash compiles as one, without a note.
printf '/* generated */\n#include "%s"\n' ../src/first.cpp > obj/unity_0.cpp
compile 2> obj/note.txt
if [ -s obj/note.txt ]; then echo "FAIL: a clean batch was split" >&2; exit 1; fi

echo 'int broken( {' >> src/second.cpp
printf '/* generated */\n#include "%s"\n#include "%s"\n' ../src/first.cpp ../src/second.cpp \
  > obj/unity_0.cpp
if compile 2>/dev/null; then
  echo "FAIL: a genuine error did not fail the build" >&2
  exit 1
fi
