#!/usr/bin/env bash
# The Debian package: made from the build tree, its dependencies named and present on this
# machine, unpacked into a scratch root, the program started there offscreen; it keeps its
# files in the per-user data folder, since its own folder is not its to write. Removing the
# scratch root removes it again.
set -euo pipefail
build=$1
here=$(dirname "$0")
. "$here/checkinstalled.sh"
need cpack dpkg-deb dpkg-query desktop-file-validate appstreamcli

tmp=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
(cd "$build" && cpack -G DEB -B "$tmp/out" --config CPackConfig.cmake) >"$tmp/log" 2>&1 ||
  { cat "$tmp/log"; fail "cpack failed"; }
deb=$(ls "$tmp"/out/velda_*.deb)

[ "$(dpkg-deb -f "$deb" Package)" = velda ] || fail "package name"
# Debian's own checks: no errors (a copyright file, the changelog, manual pages ...).
if command -v lintian >/dev/null 2>&1; then
  lintian --allow-root "$deb" >"$tmp/lintian" 2>&1 || true
  if grep -q '^E: ' "$tmp/lintian"; then
    cat "$tmp/lintian"
    fail "lintian reports errors"
  fi
  grep -q 'no-manual-page' "$tmp/lintian" && { cat "$tmp/lintian"; fail "a program without a manual page"; }
fi
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6multimedia6 libical3 \
  fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n gstreamer1.0-plugins-good; do
  [[ ", $depends," == *", $p"[\ ,]* ]] || fail "Depends lacks $p: $depends"
done
# Every dependency is a real package: scripts/install-deps installed them all here.
IFS=',' read -ra deps <<<"$depends"
for d in "${deps[@]}"; do
  name=$(echo "$d" | sed 's/^ *//; s/[ (|].*//')
  dpkg-query -W "$name" >/dev/null 2>&1 || fail "dependency $name is no installed package"
done

root=$tmp/root
dpkg-deb -x "$deb" "$root"
check_installed "$root" /usr
chmod -R a-w "$root"

export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
"$root/usr/bin/velda" >"$tmp/run.log" 2>&1 &
pid=$!
# Two seconds take it past the start window into the main window.
sleep 2
kill -0 "$pid" 2>/dev/null || { cat "$tmp/run.log"; fail "the installed program did not stay up"; }
kill -TERM "$pid"
wait "$pid" || true
pid=
[ -f "$XDG_DATA_HOME/velda/velda.ini" ] ||
  { ls -la "$XDG_DATA_HOME/velda" || true; cat "$tmp/run.log"; fail "no velda.ini in the per-user folder"; }
[ ! -e "$root/usr/bin/velda.ini" ] || fail "the installed program wrote into its own folder"
chmod -R u+w "$root"
echo "PASS"
