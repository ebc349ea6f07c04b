#!/usr/bin/env bash
# Takes the screenshots of Samba's registry in the window under a virtual X server: the services list
# with the registry's shares beside the file's (details view, their mark and source), the review of a
# share's move into the registry, a registry share in the section editor, and the bar on a file whose server reads its configuration from the
# registry. The registry is a private one in the demo folder:
#   bash scripts/screenshots-registry.sh [BUILD_DIR] [OUTPUT_DIR]
# Called by screenshots.sh; runs alone too. Needs Xvfb, xdotool, ImageMagick and Samba's net.
set -euo pipefail
cd "$(dirname "$0")/.."
display=:${SCREENSHOT_REGISTRY_DISPLAY:-99}
source scripts/screenshot-common.sh "$@"

mkdir -p "$demo"/{state,lock,cache,private,pid,ncalrpc}
folders="   state directory = $demo/state
   lock directory = $demo/lock
   cache directory = $demo/cache
   private dir = $demo/private
   pid directory = $demo/pid
   ncalrpc dir = $demo/ncalrpc"
cat > "$demo/smb.conf" <<CONF
# Samba configuration of the office server; Cockpit keeps its shares in the registry
[global]
   workgroup = OFFICE
   server string = %h server
$folders
   include = registry

[homes]
   comment = Home Directories
   browseable = no

[data]
   path = /srv/data
   comment = Shared data
CONF
# net goes on with the system's registry when it cannot load its file: never without the demo's.
[ -f "$demo/smb.conf" ] && [ -d "$demo/state" ] || { echo "no demo configuration" >&2; exit 1; }
net -s "$demo/smb.conf" conf addshare scans /srv/scans writeable=y guest_ok=n "Scanned documents"
net -s "$demo/smb.conf" conf addshare media /srv/media writeable=n guest_ok=y "Photos and videos"

ASAN_OPTIONS=detect_leaks=0 "$program" "$demo/smb.conf" >/dev/null 2>&1 &
app_pid=$!
main=$(window_of "smb.conf")
sleep 1.5
focus_main; click 160 62          # the Services-Config tab
focus_main; click 557 167         # the details view (the bar above the list moves its buttons down)
sleep 0.5
shot "$main" registry-services-details
# The review of [data]'s move into the registry, from the pop-up menu; Cancel leaves both sides alone.
focus_main; click 66 246          # [data]
xdotool click 3; sleep 0.5        # its pop-up menu
key Up Up Return                  # the last but one item: Move to the registry
review=$(window_of "Move to the registry")
sleep 0.5
shot "$review" registry-move-review
xdotool windowfocus "$review"; key Escape
# A registry share in the section editor, which says where OK writes it.
focus_main; xdotool mousemove 60 264 click --repeat 2 1; sleep 0.5   # [scans]
editor=$(window_of "Sections Configuration - \\[scans\\]")
sleep 0.5
shot "$editor" registry-share-editor
xdotool windowfocus "$editor"; key Escape
kill "$app_pid" 2>/dev/null || true
for _ in $(seq 1 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done

# A server that reads its configuration from the registry: the file's lines after it are not used.
# Samba reads the system's registry for such a file, which the demo leaves alone: the window's net is
# one that lists the demo's registry.
sed -e 's/^   include = registry$/   config backend = registry/' "$demo/smb.conf" > "$demo/backend.conf"
mkdir -p "$demo/bin"
printf '#!/bin/sh\n[ "$1" = -s ] && shift 2\nexec "%s" -s "%s" "$@"\n' "$(command -v net)" "$demo/smb.conf" > "$demo/bin/net"
chmod +x "$demo/bin/net"
PATH=$demo/bin:$PATH ASAN_OPTIONS=detect_leaks=0 "$program" "$demo/backend.conf" >/dev/null 2>&1 &
app_pid=$!
main=$(window_of "backend.conf")
sleep 1.5
focus_main; click 160 62
shot "$main" registry-backend-bar
kill "$app_pid" 2>/dev/null || true
for _ in $(seq 1 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
app_pid=""
for f in "$out"/registry-*.png; do convert "$f" +dither -colors 128 -strip PNG8:"$f"; done
