# Sourced by run.sh and test.sh: starts a private Xvfb and points DISPLAY at it.
#   start_private_xvfb [WIDTHxHEIGHTxDEPTH]  sets DISPLAY and XVFB_PID
#   check_private_xvfb                       fails in one line when that server is no longer running
#   stop_private_xvfb                        ends it
# Xvfb picks its display number itself (-displayfd) and writes it once it is listening. It passes over
# numbers whose lock file or socket is taken, the abstract ones included, which every process of the
# network namespace shares (another container's or chroot's server among them), so the number it
# gives is its own and nothing else answers there.

start_private_xvfb() {
  local screen=${1:-1024x768x24}
  local number_file
  number_file=$(mktemp) || return 1
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number="" tries
  for tries in $(seq 1 300); do
    # The number is whole once its line ends.
    if [[ $(wc -l <"$number_file") -gt 0 ]]; then
      number=$(head -n 1 "$number_file")
      break
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [[ ! $number =~ ^[0-9]+$ ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
    echo "cannot start a private Xvfb (is the xvfb package installed?)" >&2
    return 1
  fi
  XVFB_DISPLAY=":$number"
  export DISPLAY=$XVFB_DISPLAY
}

check_private_xvfb() {
  [[ -n ${XVFB_PID:-} ]] || return 0
  if ! kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "the private Xvfb on $XVFB_DISPLAY (pid $XVFB_PID) is no longer running" >&2
    return 1
  fi
}

stop_private_xvfb() {
  if [[ -n ${XVFB_PID:-} ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}
