#!/usr/bin/env bash
# On-screen test of a Windows driver under Wine, as a person would see it: the frame that show_frame.exe
# presents must appear in an 800 x 600 client area centred on the X screen, Alt+F4 must not close
# it, and a held Escape typed on the X server must end it.
#   on_screen_test.sh RUNNER PREFIX SHOW_FRAME_EXE gl|d3d9
set -euo pipefail

runner=$1 prefix=$2 program=$3 driver=$4
if [[ -z ${DISPLAY:-} ]]; then
  echo "on_screen_test.sh: no DISPLAY" >&2
  exit 1
fi

work=$(mktemp -d)
program_pid=
cleanup() {
  if [[ -n $program_pid ]] && kill -0 "$program_pid" 2>/dev/null; then kill "$program_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$runner" --prefix "$prefix" --live "$program" "$driver" >"$work/out" 2>"$work/err" &
program_pid=$!

for _ in $(seq 1 300); do
  grep -q shown "$work/out" 2>/dev/null && break
  kill -0 "$program_pid" 2>/dev/null || { cat "$work/err" >&2; echo "show_frame exited early" >&2; exit 1; }
  sleep 0.1
done
grep -q shown "$work/out" || { echo "show_frame never showed its frame" >&2; exit 1; }

read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
left=$((screen_w / 2 - 400))
top=$((screen_h / 2 - 300))

# Expected colours at client points, by hand from show_frame's quads: red 0..99, blue 350..449 x
# 250..349, green 700..799 x 500..599, black elsewhere. A presented frame reaches the X screen some
# time after Present returns (Wine's Direct3D 9 hands it to a worker thread), so a frame is looked
# at until it matches or 5 s pass; only the last look's mismatches are reported.
mismatches=
check() {
  local x=$1 y=$2 want=$3
  local got
  got=$(convert "$work/screen.png" -format "%[pixel:p{$((left + x)),$((top + y))}]" info:)
  if [[ $got != "$want" ]]; then
    mismatches+="client pixel ($x, $y) at screen ($((left + x)), $((top + y))): $got, expected $want"$'\n'
  fi
}
look_once() {
  mismatches=
  import -window root "$work/screen.png"
  check 0 0 'srgb(255,0,0)'
  check 99 99 'srgb(255,0,0)'
  check 100 0 'srgb(0,0,0)'
  check 0 100 'srgb(0,0,0)'
  check 350 250 'srgb(0,0,255)'
  check 449 349 'srgb(0,0,255)'
  check 450 300 'srgb(0,0,0)'
  check 699 599 'srgb(0,0,0)'
  check 700 500 'srgb(0,255,0)'
  check 799 599 'srgb(0,255,0)'
}
failures=0
check_frame() {
  local deadline=$((SECONDS + 5))
  look_once
  while [[ -n $mismatches ]] && ((SECONDS < deadline)); do
    sleep 0.2
    look_once
  done
  if [[ -n $mismatches ]]; then
    printf '%s' "$mismatches" >&2
    failures=$((failures + 1))
  fi
}
check_frame

# Alt+F4 asks the window to close; it must stay and keep presenting.
wid=$(xdotool search --name '^Tarnwick Application$' | head -n 1)
[[ -n $wid ]] || { echo "no X window titled Tarnwick Application" >&2; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool key alt+F4
sleep 0.5
kill -0 "$program_pid" 2>/dev/null || { echo "Alt+F4 closed the window" >&2; exit 1; }
check_frame

# A held Escape: down, a pause long enough for several polls, up.
xdotool keydown Escape
sleep 0.5
xdotool keyup Escape
status=
for _ in $(seq 1 100); do
  if ! kill -0 "$program_pid" 2>/dev/null; then
    wait "$program_pid" && status=0 || status=$?
    break
  fi
  sleep 0.1
done
program_pid_done=$program_pid
program_pid=
if [[ -z $status ]]; then
  kill "$program_pid_done" 2>/dev/null || true
  echo "Escape did not end show_frame" >&2
  exit 1
fi
if [[ $status -ne 0 ]]; then
  cat "$work/err" >&2
  echo "show_frame exited with $status" >&2
  exit 1
fi
if [[ $failures -ne 0 ]]; then
  exit 1
fi
echo "on-screen $driver frame, Alt+F4 and Escape: as expected"
