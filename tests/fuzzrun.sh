#!/usr/bin/env bash
# fuzz/run with stand-ins for the targets: one that finds a fault does not keep the others
# from running, and the run still fails at the end.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mktemp -d)"
trap 'rm -rf "$build"' EXIT
# Every target fuzz/run names, each a stand-in.
mapfile -t names < <(sed -n 's/^  "\([a-z]*\) .*/\1/p' "$top/fuzz/run")
[[ " ${names[*]} " == *" settings "* ]] || { echo "no targets read from fuzz/run" >&2; exit 1; }
for name in "${names[@]}"; do
  status=0
  [[ $name == settings ]] && status=1
  printf '#!/bin/sh\necho ran >"%s/ran-%s"\nexit %s\n' "$build" "$name" "$status" >"$build/fuzz_$name"
  chmod +x "$build/fuzz_$name"
done
if "$top/fuzz/run" "$build" 1 >"$build/out" 2>&1; then
  echo "fuzz/run passed although a target failed" >&2
  exit 1
fi
for name in "${names[@]}"; do
  [[ -f $build/ran-$name ]] || { echo "fuzz_$name did not run" >&2; exit 1; }
done
grep -qx "== failed: settings (inputs in $build/crashes/)" "$build/out" || { cat "$build/out" >&2; exit 1; }
