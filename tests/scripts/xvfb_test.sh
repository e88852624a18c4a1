#!/usr/bin/env bash
# The private Xvfb of run.sh and test.sh (scripts/xvfb.sh), started at the same time in two mount
# namespaces, each with a /tmp of its own, as two suites in two containers or chroots on one machine
# are: neither sees the other's lock file or socket file, and both share the abstract sockets. Each
# must get a server of its own, and notice when its own server is gone while the other's runs on.
# Needs unshare(1) with the right to make a mount namespace (root); without it the test is skipped.
set -uo pipefail
script=$1
if ! unshare -m true 2>/dev/null; then
  echo "cannot make a mount namespace here (not root?)"
  exit 77
fi

# Outside /tmp, which each side replaces with a tmpfs of its own.
work=$(mktemp -d "$PWD/xvfb-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One side: start, say the display, wait to be told to end its server, then say what the check says.
cat >"$work/side.sh" <<'EOF'
set -u
mount -t tmpfs tmpfs /tmp || exit 1
source "$1"
start_private_xvfb || exit 1
echo "$DISPLAY" >"$2/$3.display"
xdpyinfo >/dev/null 2>&1 && echo yes >"$2/$3.answers"
while [[ ! -e $2/$3.end ]]; do sleep 0.1; done
[[ $3 == a ]] && kill "$XVFB_PID" && sleep 0.5
check_private_xvfb 2>"$2/$3.check"
echo $? >"$2/$3.status"
xdpyinfo >/dev/null 2>&1 && echo yes >"$2/$3.answers_after"
stop_private_xvfb
EOF
unshare -m bash "$work/side.sh" "$script" "$work" a &
unshare -m bash "$work/side.sh" "$script" "$work" b &
for _ in $(seq 1 300); do
  [[ -e $work/a.display && -e $work/b.display ]] && break
  sleep 0.1
done

failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
a=$(cat "$work/a.display" 2>/dev/null)
b=$(cat "$work/b.display" 2>/dev/null)
[[ -n $a && -n $b ]] || fail "both sides start a server (got '$a' and '$b')"
[[ $a != "$b" ]] || fail "the two sides take different displays (both $a)"
[[ -e $work/a.answers && -e $work/b.answers ]] || fail "each side's display answers"
# Side a ends its own server first; b's must be untouched.
touch "$work/a.end"
for _ in $(seq 1 50); do [[ -e $work/a.status ]] && break; sleep 0.1; done
touch "$work/b.end"
wait
[[ $(cat "$work/a.status" 2>/dev/null) == 1 ]] || fail "a's check fails once its server is gone"
expected="the private Xvfb on $a (pid "
[[ $(cat "$work/a.check") == "$expected"*") is no longer running" ]] ||
  fail "a's check says so in one line (said: $(cat "$work/a.check"))"
[[ ! -e $work/a.answers_after ]] || fail "nothing answers on a's display once a's server is gone"
[[ $(cat "$work/b.status" 2>/dev/null) == 0 && -e $work/b.answers_after ]] ||
  fail "b's server runs on after a's is gone"
[[ $failures -eq 0 ]] && echo "ok: $a and $b"
exit $((failures > 0))
