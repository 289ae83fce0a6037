#!/usr/bin/env bash
# Whether a shared library carries the simulated tokens, their chip (tokensim) or their
# HID devices, as expected: "absent" for the token library, "present" for the transport
# whose simulated back end runs them (which shows the check finds them where they are).
#   check_simulation.sh <library> absent|present
set -eu
library=$1 expected=$2
symbols=$(nm -C --defined-only "$library")
found=$(grep -E 'tokensim::|SimHidDevices|SimulatedHidDevices|SimDevicePath' <<<"$symbols" || true)
if [ "$expected" = absent ] && [ -n "$found" ]; then
  echo "$library carries the simulation ($(wc -l <<<"$found") symbols), among them:"
  head -5 <<<"$found"
  exit 1
fi
if [ "$expected" = present ] && [ -z "$found" ]; then
  echo "no symbol of the simulation found in $library: the check no longer knows its names"
  exit 1
fi
echo "the simulation is $expected in $library"
