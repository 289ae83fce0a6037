#!/usr/bin/env bash
# The configure step's door check on a fixture of three rooms: it accepts the rooms as they
# are and refuses each way of reaching into a room's private folder, and a room that uses
# one on a floor above it, each with its reason.
# Usage: check_doors.sh CMAKE ROOMS_CMAKE FIXTURE
set -u
cmake=$1 rooms=$2 fixture=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$fixture" "$work/tree"
failures=0

configure() {  # VIOLATION EXPECTED-TEXT ("" = must succeed)
  local output status
  output=$("$cmake" -S "$work/tree" -B "$work/build-$1" -DROOMS_CMAKE="$rooms" -DVIOLATION="$1" 2>&1)
  status=$?
  local words  # CMake wraps its messages: compare them as one line of words
  words=$(tr -s ' \n' '  ' <<<"$output")
  if [ -z "$2" ] && [ $status -ne 0 ]; then
    echo "FAIL ($1): the check refused rooms that keep the rules:"; echo "$output"; failures=$((failures + 1))
  elif [ -n "$2" ] && { [ $status -eq 0 ] || ! grep -qF "$2" <<<"$words"; }; then
    echo "FAIL ($1): expected a refusal saying \"$2\", got status $status:"; echo "$output"; failures=$((failures + 1))
  else
    echo "ok ($1)"
  fi
}

configure none ""
configure reach "reaches into the private folder"
configure offer "offers its private folder"
configure upward "uses a (client/a, floor 5): a room uses rooms on its own floor or below"
printf '#include "../../a/src/a_private.h"\n' >"$work/tree/client/b/src/climb.cpp"
configure climb "include a room's header through its door"
rm "$work/tree/client/b/src/climb.cpp"
printf '#include "client/a/src/a_private.h"\n' >"$work/tree/client/b/src/named.cpp"
configure named "include a room's header through its door"
exit $((failures > 0))
