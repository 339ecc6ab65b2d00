#!/usr/bin/env bash
# make install honours PREFIX and DESTDIR: every file lands below DESTDIR/PREFIX.
set -euo pipefail
build=$1
here=$(dirname "$0")
. "$here/checkinstalled.sh"
need desktop-file-validate appstreamcli

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
make --no-print-directory -C "$here/../.." install BUILD="$build" PREFIX=/opt/velda \
  DESTDIR="$tmp/dest" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "make install failed"; }
check_installed "$tmp/dest" /opt/velda
# Nothing outside the prefix.
outside=$(cd "$tmp/dest" && find . -type f ! -path "./opt/velda/*")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
echo "PASS"
