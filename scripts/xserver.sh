#!/usr/bin/env bash
# A throw-away X server with a window manager for the window tests that only a real desktop can
# show (placement, frame, the manager's actions):  xserver.sh start DIR | stop DIR.
#   start: Xvfb 1920x1080 on the first free display from :90 upward (neither its lock file nor its
#          socket present; a server that another program starts there first is passed over), no
#          TCP, and openbox on it; once openbox manages the screen DIR/display holds ":N".
#   stop:  ends the two processes that start left in DIR (by their ids) and removes DIR.
# Without Xvfb or openbox "start" says so and exits 0 without DIR/display; the tests that need the
# server then skip with that reason.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?directory}

stop() {
  for name in wm xvfb; do
    if [ -f "$dir/$name.pid" ]; then
      kill "$(cat "$dir/$name.pid")" 2>/dev/null || true
    fi
  done
  rm -rf "$dir"
}

# Polls a condition ten times a second for up to ten seconds.
wait_for() {
  for _ in $(seq 1 100); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

running() { kill -0 "$(cat "$dir/$1.pid")" 2>/dev/null; }
answers() { xdpyinfo -display ":$1" >/dev/null 2>&1; }
managed() { xprop -display ":$1" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

case "$action" in
start)
  stop
  for tool in Xvfb openbox xdpyinfo xprop xwininfo; do
    if ! command -v "$tool" >/dev/null; then
      echo "xserver: $tool not installed (packages xvfb, openbox, x11-utils); desktop tests will skip"
      exit 0
    fi
  done
  mkdir -p "$dir"
  for display in $(seq 90 189); do
    [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ] && continue
    Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    if wait_for answers "$display" && running xvfb; then
      DISPLAY=":$display" HOME="$dir" openbox >"$dir/wm.log" 2>&1 &
      echo $! >"$dir/wm.pid"
      if ! wait_for managed "$display"; then
        echo "xserver: openbox did not take the screen :$display" >&2
        cat "$dir/wm.log" >&2
        exit 1
      fi
      echo ":$display" >"$dir/display"
      echo "xserver: Xvfb with openbox on :$display"
      exit 0
    fi
    # Another server took the number first: try the next one.
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
    rm -f "$dir/xvfb.pid"
  done
  echo "xserver: no free display from :90 to :189" >&2
  exit 1
  ;;
stop)
  stop
  ;;
*)
  echo "xserver: unknown action $action" >&2
  exit 2
  ;;
esac
