#!/usr/bin/env bash
# The shared library exports exactly the functions its export map lists, and each of
# them is defined (a listed name without code would silently vanish from the library).
# C names are listed bare, C++ names quoted in the map's extern "C++" block.
set -eu
library=$1 map=$2
expected=$( (tr ' ;' '\n\n' < "$map" | grep -E '^(UT_|UT)[A-Za-z0-9_]+$'; sed -n 's/^ *"\(.*\)";$/\1/p' "$map") | sort)
actual=$(nm -DC --defined-only "$library" | awk '$2 == "T" { $1 = $2 = ""; print substr($0, 3) }' | sort)
if [ "$expected" != "$actual" ]; then
  echo "exports of $library differ from $map:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "$(echo "$actual" | wc -l) exports, as listed"
