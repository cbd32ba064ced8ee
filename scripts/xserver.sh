#!/usr/bin/env bash
# A throw-away X server with a window manager for the window tests that only a real desktop can
# show (placement, frame, task bar, the manager's actions):
#   xserver.sh start DIR [openbox | metacity] | stop DIR.
#   start: Xvfb 1920x1080 on the first free display from :90 upward (neither its lock file nor its
#          socket present; a server that another program starts there first is passed over), no
#          TCP, and the window manager on it: openbox (the default), or metacity, the manager the
#          GNOME family comes from, with a tint2 task bar along the bottom. Once the manager
#          manages the screen (and the task bar has taken its strip off the work area),
#          DIR/display holds ":N" and DIR/manager the manager's name.
#   stop:  ends the processes that start left in DIR (by their ids) and removes DIR.
# Without Xvfb or the manager's packages "start" says so, writes the reason to DIR/missing and
# exits 0 without DIR/display; the tests that need the server then skip with that reason.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?directory}

manager=${3:-openbox}

stop() {
  for name in panel wm xvfb; do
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
# The display is ours when its lock file names our Xvfb: a server another run started on the same
# number a moment earlier answers too, while ours gives up.
owns() { [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$(cat "$dir/xvfb.pid")" ]; }
answers() { xdpyinfo -display ":$1" >/dev/null 2>&1; }
managed() { xprop -display ":$1" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# The work area's height is below the screen's once the task bar's strut counts.
panelled() { xprop -display ":$1" -root _NET_WORKAREA 2>/dev/null | grep -Eq '= 0, 0, 1920, (10[0-6][0-9]|[0-9]{1,3}),'; }

missing() {
  mkdir -p "$dir"
  echo "$1" >"$dir/missing"
  echo "xserver: $1; desktop tests will skip"
  exit 0
}

case "$action" in
start)
  stop
  case "$manager" in
  openbox) tools=(Xvfb openbox xdpyinfo xprop xwininfo) packages="xvfb, openbox, x11-utils" ;;
  metacity) tools=(Xvfb metacity tint2 xdpyinfo xprop xwininfo) packages="xvfb, metacity, tint2, x11-utils" ;;
  *)
    echo "xserver: unknown window manager $manager" >&2
    exit 2
    ;;
  esac
  for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || missing "$tool not installed (packages $packages)"
  done
  mkdir -p "$dir"
  for display in $(seq 90 189); do
    [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ] && continue
    Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    if wait_for answers "$display" && running xvfb && owns "$display"; then
      if [ "$manager" = metacity ]; then
        # No session bus, no settings daemon: metacity runs on its built-in defaults.
        DISPLAY=":$display" HOME="$dir" metacity --replace >"$dir/wm.log" 2>&1 &
      else
        DISPLAY=":$display" HOME="$dir" openbox >"$dir/wm.log" 2>&1 &
      fi
      echo $! >"$dir/wm.pid"
      if ! wait_for managed "$display"; then
        echo "xserver: $manager did not take the screen :$display" >&2
        cat "$dir/wm.log" >&2
        exit 1
      fi
      if [ "$manager" = metacity ]; then
        DISPLAY=":$display" HOME="$dir" tint2 >"$dir/panel.log" 2>&1 &
        echo $! >"$dir/panel.pid"
        if ! wait_for panelled "$display"; then
          echo "xserver: the tint2 task bar did not take its place on :$display" >&2
          cat "$dir/panel.log" >&2
          exit 1
        fi
      fi
      echo "$manager" >"$dir/manager"
      echo ":$display" >"$dir/display"
      echo "xserver: Xvfb with $manager on :$display"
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
