#!/usr/bin/env bash
# Pictures of the module as a user sees it, under a real X server with a window manager: for each
# screen size the host opens the module on the first demo client at its default placement (as large
# as the screen), then the overview tab is clicked, the window is dragged by its title bar and F1
# opens the help.
# "design" opens it at the design client size instead. After each step the screen is saved, and the
# window's place before and after the drag is printed (the drag must end where it began).
#
#   bash scripts/xshots.sh OUTDIR [design | WxH ...]     (default: design 1024x768 1280x1024 1920x1080)
#   writes OUTDIR/x-<size>-{opened,overview,dragged,help}.png
#
# Needs a build (build/host/zurv-host) and the packages xvfb, xdotool, imagemagick and openbox,
# which it installs when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: xshots.sh OUTDIR [design | WxH ...]}
shift
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(design 1024x768 1280x1024 1920x1080)
host=$PWD/build/host/zurv-host
[ -x "$host" ] || { echo "build first: $host is missing" >&2; exit 1; }

need=()
for p in xvfb xdotool imagemagick openbox; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}"
fi

mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$host" init "$work/demo" --demo >/dev/null
"$host" recalc "$work/demo" >/dev/null

# A display number nobody uses, or the one XSHOTS_DISPLAY names (a shared machine's own).
display=${XSHOTS_DISPLAY:-1131}
if [ -z "${XSHOTS_DISPLAY:-}" ]; then
  while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
fi

for size in "${sizes[@]}"; do
  screen=$size
  home="$work/home-$size"
  mkdir -p "$home/.config/Zurv" "$work/run-$size"
  chmod 700 "$work/run-$size"
  if [ "$size" = design ]; then
    # Outer size for a 634 x 425 client area under openbox's frame (1 + 1 pixels wide, a 20-pixel
    # title bar) and the 21-pixel menu bar.
    screen=1024x768
    printf '[WindowInfo]\nWidth=636\nHeight=467\n' >"$home/.config/Zurv/Z2013.conf"
  fi
  width=${screen%x*}
  height=${screen#*x}
  Xvfb ":$display" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb-$size.log" 2>&1 &
  pids+=($!)
  sleep 1
  export DISPLAY=":$display"
  openbox >"$work/wm-$size.log" 2>&1 &
  pids+=($!)
  sleep 1
  HOME=$home XDG_RUNTIME_DIR="$work/run-$size" QT_QPA_PLATFORM=xcb "$host" run "$work/demo" --open 1 \
    >"$work/host-$size.log" 2>&1 &
  pids+=($!)
  window=$(xdotool search --sync --name "Eigen Woning" | head -1)
  sleep 2
  import -window root "$out/x-$size-opened.png"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  before="$X,$Y"
  # The window is held at the host's corner (0, 0): its title bar is the top row of the screen,
  # the tabs the bottom row of the window, the overview the fifth tab, (width - 12 f) div 6 wide.
  outerWidth=$width
  outerHeight=$height
  [ "$size" = design ] && outerWidth=636 && outerHeight=467
  tab=$(((outerWidth - 12 * (width / 640)) / 6))
  xdotool mousemove $((tab * 9 / 2)) $((outerHeight - 12)) click 1
  sleep 1
  import -window root "$out/x-$size-overview.png"
  xdotool mousemove 200 8 mousedown 1
  sleep 0.3
  xdotool mousemove 260 60
  sleep 0.3
  xdotool mousemove 400 200
  sleep 0.3
  xdotool mouseup 1
  sleep 1
  import -window root "$out/x-$size-dragged.png"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$size: window at $before before the drag, at $X,$Y after"
  # F1 on the overview: without the suite's help file, the module's own help at that section.
  xdotool key F1
  sleep 1.5
  import -window root "$out/x-$size-help.png"
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  pids=()
  sleep 1
done
