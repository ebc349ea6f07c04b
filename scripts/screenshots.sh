#!/usr/bin/env bash
# Takes the screenshots of the main window's pages and dialogs under a virtual X server:
#   bash scripts/screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
# Needs Xvfb, xdotool and ImageMagick's import. The demo configuration goes into a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
display=:${SCREENSHOT_DISPLAY:-97}
source scripts/screenshot-common.sh "$@"

cat > "$demo/smb.conf" <<EOF
# Samba configuration of the office server
[global]
   workgroup = OFFICE
   server string = %h server
   interfaces = 192.168.1.10/255.255.255.0
   guest account = nobody
   debug level = 2
   load printers = yes
   log file = $demo/log.smbd
   username map = $demo/users.map
   printcap name = $demo/printcap
   dfree command = /usr/local/bin/dfree
   preexec = /usr/local/bin/logon %u %m

[homes]
   comment = Home Directories
   browseable = no
   read only = no

[printers]
   comment = All Printers
   path = /var/spool/samba
   printable = yes

[data]
   path = /srv/data
   comment = Shared data
   read only = no

[projects]
   path = /srv/projects
   comment = Project files
EOF
printf 'root = administrator admin\nnobody = guest pcguest smbguest\n' > "$demo/users.map"
# Files of earlier runs for the recent-files list; the program's settings stay in the demo folder.
mkdir -p "$demo/branch" "$demo/config/Vellicor"
cp "$demo/smb.conf" "$demo/branch/smb.conf"
cp "$demo/smb.conf" "$demo/test.conf"
printf '[General]\nRecentFiles=%s, %s\n' "$demo/branch/smb.conf" "$demo/test.conf" > "$demo/config/Vellicor/Vellicor.conf"

printf 'lp|Office laser printer:\\\n  :lp=/dev/usb/lp0:\n' > "$demo/printcap"
for i in $(seq 10 50); do
  echo "[2026/12/22 09:$i:00,  2] ../source3/smbd/server.c:1741(main)  smbd version 4.17.12 started."
  echo "  Copyright Andrew Tridgell and the Samba Team 1992-2022"
done > "$demo/log.smbd"

ASAN_OPTIONS=detect_leaks=0 QT_SCALE_FACTOR=${SCREENSHOT_SCALE:-1} "$program" >/dev/null 2>&1 &
app_pid=$!
sleep 0.6
import -window root -crop $((433 * scale))x$((235 * scale))+$((640 - 433 * scale / 2))+$((512 - 235 * scale / 2)) +repage "$out/main-splash.png"; echo "$out/main-splash.png"

main=$(window_of "Vellicor - ")
sleep 0.5

# Open the demo file through the File menu and the open dialog.
focus_main; key alt+f; key o
window_of "Open" >/dev/null
xdotool type --delay 5 "$demo/smb.conf"; sleep 0.2
key Return
sleep 0.8
shot "$main" main-global
focus_main; click 160 62          # the Services-Config tab
shot "$main" main-services
focus_main; click 443 62          # the Log-File tab
shot "$main" main-log
focus_main; click 60 62
focus_main; key alt+v; key r      # the raw view
shot "$main" main-raw
focus_main; key alt+v; key v

# The composer from "Execute by logon", the advanced form, the about box.
focus_main; click 447 463
shot "$(window_of "Command Composer")" main-composer
key Escape
focus_main; click 413 207
shot "$(window_of "Advanced Global Configuration")" main-advanced
key Escape
focus_main; key alt+h; key o
shot "$(window_of "^Info$")" main-about
key Return
# A new service, then Exit: the question before unsaved changes are lost; Escape cancels it.
focus_main; click 160 62; key alt+e; key n
focus_main; key alt+x
shot "$(window_of "^Vellicor$")" main-save-question
key Escape
# The File menu with its recent files: the menus are windows of their own, so the screen is cut
# (the submenu reaches past the window on the right).
focus_main; key alt+f; key r
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$main")"
import -window root -crop $((WIDTH + 80))x$((HEIGHT))+$X+$Y +repage "$out/main-recent.png"; echo "$out/main-recent.png"
key Escape; key Escape
# The services list in each view style, then the section editor on the share "data": each tab and the
# character picker. Positions inside a dialog are relative to it.
click_in() { xdotool mousemove --window "$1" "$(($2 * scale))" "$(($3 * scale))" click 1; sleep 0.4; }
focus_main; click 160 62
for view in "370 bigicons" "397 smallicons" "423 list" "449 details"; do
  set -- $view
  focus_main; click "$1" 120
  shot "$main" "services-list-$2"
done
focus_main; click 60 150; key ctrl+Home; key Down; key Down; key Down   # global, homes, printers, data
key Return
editor=$(window_of "Sections Configuration")
shot "$editor" services-editor-basics
for tab in "108 printers" "214 users" "349 commands" "449 toggles"; do
  set -- $tab
  click_in "$editor" "$1" 24
  shot "$editor" "services-editor-$2"
done
click_in "$editor" 349 24
# The tab scrolls: its end, then Mangling char there.
xdotool mousemove --window "$editor" $((300 * scale)) $((300 * scale)) click --repeat 15 5; sleep 0.4
click_in "$editor" 140 348    # Mangling char
shot "$(window_of "^Characters$")" services-charpicker
key Escape
xdotool windowfocus "$editor"; sleep 0.3; key Escape
for f in "$out"/services-*.png; do convert "$f" +dither -colors 128 -strip PNG8:"$f"; done

# Saved, Alt+X ends the program the ordinary way, which deletes its working copy.
focus_main; key ctrl+s
focus_main; key alt+x
for _ in $(seq 1 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done

# Small files: 128 colours without dithering keep text sharp.
for f in "$out"/main-*.png; do convert "$f" +dither -colors 128 -strip PNG8:"$f"; done

# A dark palette and 200% scale, drawn offscreen by the screenshot tool (tests/screenshots): the
# main window's pages, the section editor and the composer.
cmake --build "$build" --target vellicor_screenshots -j6 >/dev/null
shooter=$build/tests/screenshots/vellicor_screenshots
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$shooter" "$demo/smb.conf" "$out" desktop-dark dark
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 ASAN_OPTIONS=detect_leaks=0 \
  "$shooter" "$demo/smb.conf" "$out" desktop-scale200 light
# Who may use what: six shares, the five users of the screenshot tool's demo machine.
cat > "$demo/access.conf" <<ACCESS
[global]
   workgroup = OFFICE
   map to guest = bad user
   hosts deny = 10.0.0.0/8

[data]
   path = /srv/data
   read only = no
   valid users = @staff alice

[projects]
   path = /srv/projects
   read only = no
   valid users = alice carol erin
   invalid users = bob

[public]
   path = /srv/public
   guest ok = yes

[archive]
   path = /srv/archive
   write list = @staff

[scratch]
   path = /srv/scratch
   read only = no
   read list = alice

[backup]
   path = /srv/backup
   read only = no
   valid users = erin
   vfs objects = acl_xattr
ACCESS
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$shooter" "$demo/access.conf" "$out" access access
for f in "$out"/access-*.png; do convert "$f" +dither -colors 128 -strip PNG8:"$f"; done

# The save flow's dialogs, the review and the restore dialog: a script of their own, on a display of its own.
bash scripts/screenshots-review.sh "$build" "$out"
# Samba's registry in the services list and the bar above it, on display 99.
bash scripts/screenshots-registry.sh "$build" "$out"

# ---- the problems panel, on a file with a few slips ----
cat > "$demo/problems.conf" <<PROBLEMS
[global]
   workgroup = OFFICE
   syslog = 1
   max log size = 12Q

[data]
   path = /srv/data
   writeble = yes
   comment = Old text
   comment = Shared data
   server string = Data server

[data]
   browsable = no
PROBLEMS
ASAN_OPTIONS=detect_leaks=0 QT_SCALE_FACTOR=${SCREENSHOT_SCALE:-1} "$program" "$demo/problems.conf" >/dev/null 2>&1 &
app_pid=$!
main=$(window_of "problems.conf")
sleep 2   # testparm's check comes back in the background
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool windowsize "$main" 900 "$HEIGHT"; sleep 0.6
shot "$main" problems-panel
convert "$out/problems-panel.png" +dither -colors 128 -strip PNG8:"$out/problems-panel.png"
kill "$app_pid" 2>/dev/null || true
app_pid=""

# ---- The raw editor, the read-only server pages, the log with Follow and search ----
cat > "$demo/raw.conf" <<RAW
# Samba configuration of the office server
[global]
   workgroup = OFFICE
   server string = %h server
   log file = $demo/log.smbd
   username map = $demo/users.map
   ; kept for the old clients
   server min protocol = SMB2

[data]
   path = /srv/data
   comment = Shared data for the \\
      accounts and the sales teams
   read only = no
   writeble = yes
   vfs objects = acl_xattr
RAW
ASAN_OPTIONS=detect_leaks=0 QT_SCALE_FACTOR=${SCREENSHOT_SCALE:-1} "$program" "$demo/raw.conf" >/dev/null 2>&1 &
app_pid=$!
main=$(window_of "raw.conf")
sleep 2.5
xdotool windowsize "$main" 640 480; sleep 0.5
focus_main; key alt+v; key r
focus_main; key ctrl+End; key Return
xdotool type --delay 5 "   guest ok = yes"; sleep 0.3
shot "$main" raw-editor
focus_main; click 125 62           # the username map's page
shot "$main" raw-readonly
focus_main; click 38 62
focus_main; key alt+v; key v      # back: the typed line goes into the working copy
focus_main; click 443 62          # the Log-File tab
focus_main; key alt+o              # Follow
click 430 87                      # the search field
xdotool type --delay 5 "server.c"; sleep 0.2
key Return
echo "[2026/12/22 10:00:00,  1] ../source3/smbd/server.c:1741(main)  a line written while following" >> "$demo/log.smbd"
sleep 1.5
shot "$main" raw-log-follow
# Ended without the unsaved-changes question; its working copy stays behind, so it goes here.
kill "$app_pid" 2>/dev/null || true
for _ in $(seq 1 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
rm -f "$(dirname "$program")"/raw.conf.[0-9]*
for f in "$out"/raw-*.png; do convert "$f" +dither -colors 128 -strip PNG8:"$f"; done

# ---- The "All parameters" table: a share of Debian's own file, the global section filtered by "log",
# and the help pane. The program is started again with the file on its command line.
cp tests/data/debian-smb.conf "$demo/debian.conf"
ASAN_OPTIONS=detect_leaks=0 QT_SCALE_FACTOR=${SCREENSHOT_SCALE:-1} "$program" "$demo/debian.conf" >/dev/null 2>&1 &
app_pid=$!
main=$(window_of "Vellicor - ")
sleep 1.5
focus_main; click 160 62          # the Services-Config tab
click 300 300; key h              # the list: select [homes] by its first letter
key Return
editor=$(window_of "Sections Configuration")
for _ in 1 2 3 4 5; do key ctrl+Tab; done
key alt+s                          # only what the share sets
shot "$editor" allparams-share
key Escape
focus_main; click 60 62; click 413 207   # the global page's "More to come"
advanced=$(window_of "Advanced Global Configuration")
xdotool type --delay 20 "log"; sleep 0.4
shot "$advanced" allparams-global-log
xdotool mousemove --window "$advanced" $((120 * scale)) $((210 * scale)) click 1; sleep 0.4   # "log level"
shot "$advanced" allparams-help
key Escape
focus_main; key alt+x
sleep 0.5
for _ in $(seq 1 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
for f in "$out"/allparams-*.png; do convert "$f" +dither -colors 128 -strip PNG8:"$f"; done
