#!/usr/bin/env bash
# The shared library exports exactly the functions its export map lists, and each of
# them is defined (a listed name without code would silently vanish from the library).
set -eu
library=$1 map=$2
expected=$(tr ' ;' '\n\n' < "$map" | grep -E '^(UT_|UT)[A-Za-z0-9_]+$' | sort)
actual=$(nm -D --defined-only "$library" | awk '$2 == "T" { print $3 }' | sort)
if [ "$expected" != "$actual" ]; then
  echo "exports of $library differ from $map:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "$(echo "$actual" | wc -l) exports, as listed"
