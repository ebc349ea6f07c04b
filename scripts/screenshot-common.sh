# Sourced by the screenshot scripts with their arguments ([BUILD_DIR] [OUTPUT_DIR]) after they set
# display: the program, the output folder, a demo folder removed at the end with the program and the
# virtual X server, and the helpers that drive the program. Needs Xvfb, xdotool and ImageMagick.
build=${1:-build}
out=${2:-docs/screenshots}
program=$build/src/app/vellicor
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
mkdir -p "$out"

demo=$(mktemp -d)
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$demo"
}
trap cleanup EXIT
mkdir -p "$demo/config"
export XDG_CONFIG_HOME=$demo/config  # the program's settings stay in the demo folder

Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
sleep 1

window_of() {  # the id of the first window whose title matches, waiting for it; fails when none comes
  local id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window \"$1\"" >&2; import -window root "$out/failed-screen.png"; exit 1; }
  echo "$id"
}
shot() { [ -n "$1" ] || exit 1; import -window "$1" "$out/$2.png"; echo "$out/$2.png"; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.5; }
scale=${SCREENSHOT_SCALE:-1}   # QT_SCALE_FACTOR of the program; positions in the scripts are at scale 1
click() { xdotool mousemove $(($1 * scale)) $(($2 * scale)) click 1; sleep 0.5; }
focus_main() { xdotool windowfocus "$main"; sleep 0.3; }
