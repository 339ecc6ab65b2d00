# Checks a tree installed under ROOT with prefix PREFIX (sourced by install.sh, package.sh).
# Fails with a message on the first thing missing or invalid.
check_installed() {
  local root=$1 prefix=$2 id=invalid.velda.Velda
  local share=$root$prefix/share
  for f in "$root$prefix/bin/velda" "$root$prefix/bin/velda-tool" \
    "$root$prefix/libexec/velda/velda-tool-exchange"; do
    [ -x "$f" ] || fail "not installed: $f"
  done
  # velda-tool starts its exchange commands from the installed helper folder.
  local scratch
  scratch=$(mktemp -d)
  printf '"2027/01/04","","PM3:05 x"\r\n' >"$scratch/v.txt"
  "$root$prefix/bin/velda-tool" export-ics "$scratch/v.txt" "$scratch/v.ics" ||
    { rm -rf "$scratch"; fail "the installed velda-tool export-ics failed"; }
  grep -q '^BEGIN:VEVENT' "$scratch/v.ics" ||
    { rm -rf "$scratch"; fail "the installed velda-tool wrote no event"; }
  rm -rf "$scratch"
  for size in 16 22 24 32 48 64 128 256; do
    local icon=$share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -s "$icon" ] || fail "no icon at $size: $icon"
    # A PNG of exactly that size: width and height stand in the IHDR chunk.
    local wh
    wh=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')
    [ "$wh" = "0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
      fail "icon $icon is not $size x $size ($wh)"
  done
  [ -s "$share/doc/velda/README.md" ] || fail "no README in $share/doc/velda"
  [ -s "$share/doc/velda/copyright" ] || fail "no copyright file in $share/doc/velda"
  gzip -t "$share/doc/velda/changelog.gz" || fail "no changelog in $share/doc/velda"
  for page in velda velda-tool; do
    gzip -t "$share/man/man1/$page.1.gz" || fail "no manual page for $page"
  done
  grep -q '<screenshot type="default">' "$share/metainfo/$id.metainfo.xml" ||
    fail "metainfo without a screenshot"
  grep -q '<url type="homepage">' "$share/metainfo/$id.metainfo.xml" || fail "metainfo without URL"
  desktop-file-validate "$share/applications/$id.desktop" || fail "desktop entry invalid"
  grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "desktop entry names another icon"
  appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "metainfo invalid: $(appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml")"
  local version
  version=$("$root$prefix/bin/velda" --version) || fail "velda --version failed"
  [ "$version" = "VELDA Ver 2.2" ] || fail "velda --version printed '$version'"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need() {
  for t in "$@"; do
    if ! command -v "$t" >/dev/null; then
      echo "SKIP: $t is not installed"
      exit 77
    fi
  done
}
