#!/usr/bin/env bash
# The install step (what make install runs with PREFIX and DESTDIR) puts every file below
# DESTDIR/PREFIX, and nothing elsewhere.
set -euo pipefail
build=$1
here=$(dirname "$0")
. "$here/checkinstalled.sh"
need desktop-file-validate appstreamcli

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The install step itself: make install would build first, in the tree the tests run from.
DESTDIR="$tmp/dest" cmake --install "$build" --prefix /opt/velda >"$tmp/log" 2>&1 ||
  { cat "$tmp/log"; fail "install failed"; }
check_installed "$tmp/dest" /opt/velda
# Nothing outside the prefix.
outside=$(cd "$tmp/dest" && find . -type f ! -path "./opt/velda/*")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
echo "PASS"
