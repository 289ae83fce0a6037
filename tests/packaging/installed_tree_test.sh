#!/usr/bin/env bash
# The tree `cmake --install` lays out, looked at as the desktop, man and a user see it.
#   installed_tree_test.sh install <build dir> <prefix>   lays it out (the tests' fixture)
#   installed_tree_test.sh <group> <prefix>               one group of checks
# A tool a check needs that is missing skips it (exit 77), in CI (CI=true) fails it.
set -u

say_fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
failures=0

need() {
  command -v "$1" >/dev/null && return 0
  echo "$1 is not installed (scripts/install-deps installs it)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
}

group=$1
if [ "$group" = install ]; then
  rm -rf "$3"
  cmake --install "$2" --prefix "$3" >/dev/null || exit 1
  exit 0
fi
prefix=$(realpath "$2")
base=$prefix/lib/vexakey
commands=(vexakey vexakey-admin vexakey-provision utapi-info vexatoken)

# Each file of the installation, where the programs and the desktop expect it.
check_layout() {
  local files=(
    lib/vexakey/VexaKey lib/vexakey/VexaKeyAdmin lib/vexakey/AutoStart lib/vexakey/ipseclose
    lib/vexakey/vexakey-provision lib/vexakey/utapi-info lib/vexakey/vexatoken lib/vexakey/router-emulator
    lib/vexakey/lib/libUTAPI.so lib/vexakey/lib/libUTCommand.so lib/vexakey/tools/getweb
    share/applications/vexakey.desktop share/applications/vexakey-admin.desktop
    share/metainfo/org.vexakey.VexaKey.metainfo.xml share/vexakey/vexakey-vici.conf
    share/doc/vexakey/copyright share/doc/vexakey/changelog.gz
    share/doc/vexakey-lab/copyright share/doc/vexakey-lab/changelog.gz)
  local file
  for file in "${files[@]}"; do [ -f "$prefix/$file" ] || say_fail "$file is not installed"; done
  for file in lib/vexakey/VexaKey lib/vexakey/AutoStart lib/vexakey/ipseclose lib/vexakey/tools/getweb; do
    [ -x "$prefix/$file" ] || say_fail "$file is not executable"
  done
  local trust
  trust=$(readlink "$base/tools/getweb-trust.pem")
  [ "$trust" = "$prefix/etc/vexakey/getweb-trust.pem" ] ||
    say_fail "tools/getweb-trust.pem leads to '$trust', not to the prefix's etc/vexakey"
  grep -qx '  group = vexakey' "$prefix/share/vexakey/vexakey-vici.conf" ||
    say_fail "the strongswan.d snippet does not name the group vexakey"
}

# The commands are relative links into lib/vexakey, so the tree can be moved as a whole.
check_links() {
  local command target
  for command in "${commands[@]}"; do
    target=$(readlink "$prefix/bin/$command") || {
      say_fail "bin/$command is not a link"
      continue
    }
    [[ $target == ../lib/vexakey/* ]] || say_fail "bin/$command leads to $target, not into ../lib/vexakey"
    [ -x "$prefix/bin/$command" ] || say_fail "bin/$command leads to no program"
  done
}

# Started through bin/, from another folder, a program finds its libraries and its
# tools folder in lib/vexakey: utapi-info loads the token library and sees a simulated
# token, and vexakey-provision gets past its tools folder to the key (a reader that does
# not exist: exit 6), while without that folder it stops there (exit 7).
check_base_dir() {
  local sim
  sim=$(mktemp -d)
  export VEXAKEY_TRANSPORT=sim VEXAKEY_SIM_DIR=$sim VEXAKEY_REGISTRY_DIR=$sim/registry
  local seen
  cd "$sim" || exit 1
  "$prefix/bin/vexatoken" create alice --serial 00112233AABBCCDD >/dev/null || say_fail "bin/vexatoken create failed"
  "$prefix/bin/vexatoken" insert alice >/dev/null || say_fail "bin/vexatoken insert failed"
  seen=$("$prefix/bin/utapi-info" 2>&1)
  [[ $seen == *"serial 00112233AABBCCDD"* ]] || say_fail "bin/utapi-info does not see the token: $seen"
  local cases=("6:tools folder there" "7:tools folder moved away")
  local entry want code
  for entry in "${cases[@]}"; do
    want=${entry%%:*}
    [ "${entry#*:}" = "tools folder moved away" ] && mv "$base/tools" "$base/tools.away"
    "$prefix/bin/vexakey-provision" groups --router 127.0.0.1 --user admin --reader "No Such Reader" \
      --password-fd 0 <<<"not-a-password" >/dev/null 2>&1
    code=$?
    [ -d "$base/tools.away" ] && mv "$base/tools.away" "$base/tools"
    [ "$code" = "$want" ] || say_fail "bin/vexakey-provision with the ${entry#*:}: exit $code, want $want"
  done
  cd / && rm -rf "$sim"
}

# Each manual page shows its command's --help text, line for line, as man renders it.
check_help_man() {
  need man
  local command page rendered help
  for command in "${commands[@]}"; do
    page=$prefix/share/man/man1/$command.1.gz
    [ -f "$page" ] || {
      say_fail "no manual page $page"
      continue
    }
    help=$("$prefix/bin/$command" --help) || say_fail "$command --help failed"
    # DESCRIPTION's lines, without the page's indentation of 7.
    rendered=$(MANWIDTH=200 man -l -E ascii -P cat "$page" 2>&1 |
      sed -n '/^DESCRIPTION$/,/^SEE ALSO$/p' | sed '1d;$d' | sed 's/^       //')
    if [ "$rendered" != "$help" ]; then
      say_fail "the manual page of $command does not show its --help:"
      diff <(echo "$help") <(echo "$rendered") | head -20
    fi
    MANWIDTH=200 man -l -E ascii -P cat "$page" 2>/dev/null | grep -q "^       $command - " ||
      say_fail "the manual page of $command has no NAME line for it"
  done
}

# The desktop entries are valid, and what they start and show is installed.
check_desktop() {
  need desktop-file-validate
  local entry exec icon
  for entry in "$prefix"/share/applications/vexakey.desktop "$prefix"/share/applications/vexakey-admin.desktop; do
    desktop-file-validate "$entry" || say_fail "$entry is not a valid desktop entry"
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$prefix/bin/$exec" ] || say_fail "$entry starts '$exec', which is not in bin/"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || say_fail "$entry shows icon '$icon', not installed"
  done
}

check_metainfo() {
  need appstreamcli
  local metainfo=$prefix/share/metainfo/org.vexakey.VexaKey.metainfo.xml
  appstreamcli validate --no-net "$metainfo" || say_fail "$metainfo is not valid"
  local launchable
  for launchable in $(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo"); do
    [ -f "$prefix/share/applications/$launchable" ] || say_fail "the metainfo names $launchable, not installed"
  done
}

# The icon in every size of the hicolor theme, each PNG as large as its folder says.
check_icons() {
  local icons=$prefix/share/icons/hicolor size png dimensions
  for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/vexakey.png
    [ -f "$png" ] || {
      say_fail "no $png"
      continue
    }
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    dimensions=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
    [ "$dimensions" = "${size}x${size}" ] || say_fail "$png is $dimensions"
  done
  local svg=$icons/scalable/apps/vexakey.svg
  grep -q '<svg' "$svg" 2>/dev/null && grep -q 'viewBox="0 0 256 256"' "$svg" || say_fail "$svg is no square SVG"
}

case $group in
  layout) check_layout ;;
  links) check_links ;;
  base-dir) check_base_dir ;;
  help-man) check_help_man ;;
  desktop) check_desktop ;;
  metainfo) check_metainfo ;;
  icons) check_icons ;;
  *)
    echo "unknown group $group"
    exit 2
    ;;
esac
[ "$failures" -eq 0 ]
