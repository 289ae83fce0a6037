#!/usr/bin/env bash
# vexatoken as a user runs it: each line is an expected exit code, a text the output
# must contain, and the command.
set -u
vexatoken=$1
export VEXAKEY_TRANSPORT=sim VEXAKEY_SIM_DIR=$(mktemp -d)
trap 'rm -rf "$VEXAKEY_SIM_DIR"' EXIT
failures=0

check() {
  local want_code=$1 want_text=$2
  shift 2
  local output code
  output=$("$vexatoken" "$@" 2>&1)
  code=$?
  if [ "$code" -ne "$want_code" ] || [[ "$output" != *"$want_text"* ]]; then
    echo "FAIL: vexatoken $* -> exit $code (want $want_code), output:"
    echo "$output" | sed 's/^/    /'
    echo "    (wanted to see: $want_text)"
    failures=$((failures + 1))
  fi
}

check 0 "created token alice: model 3, serial 0011223344556677" create alice --model 3 --serial 0011223344556677
check 1 "already exists" create alice
check 1 "--model must be 1 to 4" create bob --model 5
check 1 "16 hex digits" create bob --serial 00112233
check 2 "unknown option --colour" create bob --colour
check 0 "created blank token bob" create bob --blank --model 1
check 0 "inserted alice into slot 0" insert alice
check 1 "already inserted in slot 0" insert alice --slot 1
check 1 "slot 0 already holds a token" insert bob --slot 0
check 1 "no slot 7" insert bob --slot 7
check 0 "slot 0  \"VexaKey Virtual Reader 0\"  alice  model 3" list
check 0 "label \"HyddYxmn\"" show alice
check 0 "15 of 15 tries left" show --slot 0
check 0 "file system  none" show bob
check 1 "slot 1 holds no token" show --slot 1
check 1 "cannot open token image" show nobody
check 0 "removed the token from slot 0" remove alice
check 1 "slot 0 is empty" remove --slot 0
check 1 "is not in any reader" remove bob
echo "not an image" > "$VEXAKEY_SIM_DIR/junk.vxt"
check 1 "not a VexaKey token image" insert "$VEXAKEY_SIM_DIR/junk.vxt"
check 2 "unknown command" frobnicate
check 1 "vpcd needs one token name or path" vpcd
check 2 "--port needs a port number (1 to 65535)" vpcd alice --port 70000
check 1 "not a VexaKey token image" vpcd "$VEXAKEY_SIM_DIR/junk.vxt"

# The factory PIN code must not appear in what show prints: key values stay hidden.
if "$vexatoken" show alice | grep -q -i "150000010942"; then
  echo "FAIL: show printed a PIN code"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "all vexatoken checks passed"
exit "$failures"
