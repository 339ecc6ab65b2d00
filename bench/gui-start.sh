#!/usr/bin/env bash
# bench/gui-start.sh [BUILD-DIR] [ENTRIES]
# Times the real program on a real X server (Xvfb): from the start of the process to the start
# window shown, from there to the size warning (the start window stays 700 ms by design), from
# OK on the size warning to the main window shown with its week filled, and from the start of
# the process to that window, for a
# schedule of ENTRIES (default 1 000 000) entries; beside it velda-bench's in-process load of
# the same sample, measured in the same run. Each figure is printed with its target, marked ok
# or MISS.
# RUNS (default 5) starts are made; best and median are printed. OK is pressed SETTLE
# (default 0.5) seconds after the warning shows; SETTLE=0 presses it at once.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
entries=${2:-1000000}
runs=${RUNS:-5}
settle=${SETTLE:-0.5}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "gui-start: $tool is missing" >&2; exit 2; }
done
[ -x "$build/bench/velda-mapwait" ] || { echo "gui-start: $build/bench/velda-mapwait not built" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
xdotool_pid=""
cleanup() {
  [ -n "$xdotool_pid" ] && kill "$xdotool_pid" 2>/dev/null || true
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  # A session bus the program started may still be leaving its folder.
  rm -rf "$work" 2>/dev/null || { sleep 0.5; rm -rf "$work"; }
}
trap cleanup EXIT

# A portable copy: velda.ini beside the executable makes its folder the program's folder.
cp "$build/velda" "$work/velda"
printf '[VELDA]\r\nstartsmall=Note Style\r\nTop=0\r\nLeft=0\r\n' >"$work/velda.ini"
"$build/bench/velda-bench" --write-sample "$entries" "$work/velda.txt"
size=$(stat -c %s "$work/velda.txt")

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"
mkdir -m 700 "$work/runtime"

find_window() { # title pattern; prints the window id once it is visible
  for _ in $(seq 600); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# One xdotool for every key press, started ahead: the press then leaves at once when its
# command is written, so the time measured does not include starting a program.
mkfifo "$work/keys"
xdotool - <"$work/keys" >/dev/null 2>&1 &
xdotool_pid=$!
exec 5>"$work/keys"

times=()
wholes=()
peaks=()
# Watches for a window whose title begins with TITLE to be mapped: velda-mapwait's answer will
# come on file descriptor FD. Returns once it listens.
watch_map() { # FD TITLE
  rm -f "$work/mapwait$1"
  mkfifo "$work/mapwait$1"
  "$build/bench/velda-mapwait" "$2" >"$work/mapwait$1" &
  mapwait_pids+=($!)
  eval "exec $1<\"\$work/mapwait$1\""
  local ready
  read -r -u "$1" ready
}
# Sets VAR to the moment (ns) the window watched on FD was mapped, once it is.
mapped_at() { # FD VAR
  read -r -u "$1" "$2"
  eval "exec $1<&-"
}
# The velda-mapwait started so far, once they have answered.
end_watches() {
  wait "${mapwait_pids[@]}" 2>/dev/null || true
  mapwait_pids=()
}
mapwait_pids=()
# The baseline of memory: the same program with an empty schedule, its main window shown.
mkdir "$work/empty"
cp "$work/velda" "$work/velda.ini" "$work/empty/"
: >"$work/empty/velda.txt"
watch_map 4 "VELDA  ["
(cd "$work/empty" && XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/runtime" \
  QT_QPA_PLATFORM=xcb exec ./velda) &
program_pid=$!
mapped_at 4 shown
end_watches
sleep 0.3 # the week painted
empty_peak=$(awk '/VmHWM/ {print $2}' "/proc/$program_pid/status")
kill -KILL "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
program_pid=""

starts=()
warned=()
for run in $(seq "$runs"); do
  # The moments the start window and then the size warning are mapped, told by the X server
  # as the main window's is. The start window stays 700 ms before it hands over.
  watch_map 6 "VELDA-START"
  watch_map 7 "スケジュールファイルの大きさ"
  launched=$(( ${EPOCHREALTIME/./} * 1000 ))
  (cd "$work" && XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/runtime" \
    QT_QPA_PLATFORM=xcb exec ./velda) &
  program_pid=$!
  mapped_at 6 start_mapped
  mapped_at 7 warning_mapped
  end_watches
  starts+=("$(( (start_mapped - launched) / 1000 ))")
  warned+=("$(( (warning_mapped - start_mapped) / 1000 ))")
  warning=$(find_window "スケジュールファイルの大きさ") || { echo "gui-start: no size warning" >&2; exit 1; }
  sleep "$settle" # the box settles, as a user reads it
  watch_map 4 "VELDA  ["
  xdotool windowfocus --sync "$warning"
  start=$(( ${EPOCHREALTIME/./} * 1000 ))
  echo "key --clearmodifiers Return" >&5
  mapped_at 4 shown
  end_watches
  ms=$(( (shown - start) / 1000 ))
  whole=$(( (shown - launched) / 1000 ))
  times+=("$ms")
  wholes+=("$whole")
  peaks+=("$(awk '/VmHWM/ {print $2}' "/proc/$program_pid/status")")
  awk -v r="$run" -v us="$ms" -v whole="$whole" -v started="${starts[-1]}" -v warned="${warned[-1]}" 'BEGIN {
    printf "  start %d: process start to start window %6.1f ms, to size warning %6.1f ms more; OK to main window %6.1f ms; process start to main window %7.1f ms\n", r, started / 1000, warned / 1000, us / 1000, whole / 1000 }'
  kill -KILL "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
done

sorted=($(printf '%s\n' "${times[@]}" | sort -n))
best=${sorted[0]}
median=${sorted[$(( ${#sorted[@]} / 2 ))]}
peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)
wsorted=($(printf '%s\n' "${wholes[@]}" | sort -n))
wbest=${wsorted[0]}
wmedian=${wsorted[$(( ${#wsorted[@]} / 2 ))]}
ssorted=($(printf '%s\n' "${starts[@]}" | sort -n))
sbest=${ssorted[0]}
smedian=${ssorted[$(( ${#ssorted[@]} / 2 ))]}
vsorted=($(printf '%s\n' "${warned[@]}" | sort -n))
vbest=${vsorted[0]}
vmedian=${vsorted[$(( ${#vsorted[@]} / 2 ))]}
bench_out=$("$build/bench/velda-bench" "$entries")
load=$(awk '/load, in order/ {print $4}' <<<"$bench_out")
first=$(awk '/load, first of run/ {print $5}' <<<"$bench_out")
awk -v n="$entries" -v size="$size" -v best="$best" -v median="$median" -v load="$load" \
  -v first="$first" -v peak="$peak" -v empty_peak="$empty_peak" -v settle="$settle" -v wbest="$wbest" -v wmedian="$wmedian" \
  -v sbest="$sbest" -v smedian="$smedian" -v vbest="$vbest" -v vmedian="$vmedian" 'BEGIN {
    printf "%d entries, file %.1f MB; OK pressed %.2f s after the size warning showed\n", n, size / 1e6, settle
    printf "  program: OK to window shown   best %7.1f ms  median %7.1f ms\n", best / 1000, median / 1000
    printf "  program: process start to window shown  best %7.1f ms  median %7.1f ms (with the %.2f s at the warning)\n",
      wbest / 1000, wmedian / 1000, settle
    w = smedian / 1000
    printf "  program: process start to the start window shown  best %7.1f ms  median %7.1f ms (target <= 500 ms, median) %s\n", sbest / 1000, w, w <= 500 ? "ok" : "MISS"
    v = vmedian / 1000
    printf "  program: start window to the size warning shown   best %7.1f ms  median %7.1f ms (the 700 ms of the start window in it; no target)\n", vbest / 1000, v
    printf "  velda-bench in-process load        %7.1f ms (best), %.1f ms (first of its run) (baseline)\n", load, first
    r = median / 1000 / load
    printf "  ratio best/load %.2fx  median/load %.2fx  (target <= 1.3x and <= 150 ms, median) %s\n",
      best / 1000 / load, r, (r <= 1.3 && median / 1000 <= 150) ? "ok" : "MISS"
    printf "  ratio best/first load %.2fx  median/first load %.2fx (no target: the first load of a process is slower)\n", best / 1000 / first, median / 1000 / first
    printf "  program peak memory %.1f MB, %.2fx file size; with an empty schedule %.1f MB (baseline)\n", peak / 1000, peak * 1000 / size, empty_peak / 1000
    g = (peak - empty_peak) * 1000 / size
    printf "  program peak memory over the baseline %.1f MB, %.2fx file size (target <= 1.5x) %s\n", (peak - empty_peak) / 1000, g, g <= 1.5 ? "ok" : "MISS"
  }'
