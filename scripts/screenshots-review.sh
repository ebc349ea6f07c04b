#!/usr/bin/env bash
# Takes the screenshots of the save flow's dialogs, the review of changes and the restore dialog
# under a virtual X server, on a file an edit makes Samba refuse (security = share, typed in the raw view):
#   bash scripts/screenshots-review.sh [BUILD_DIR] [OUTPUT_DIR]
# Called by screenshots.sh; runs alone too. Needs Xvfb, xdotool and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
display=:${SCREENSHOT_REVIEW_DISPLAY:-96}
source scripts/screenshot-common.sh "$@"

review=$demo
cat > "$review/smb.conf" <<EOF
# Samba configuration of the branch office
[global]
   workgroup = OFFICE
   server string = %h server
   guest account = nobody

[data]
   path = /srv/data
   comment = Shared data
   read only = no

[projects]
   path = /srv/projects
   comment = Project files
EOF
# Two earlier versions, as earlier saves kept them.
sed -e '/\[projects\]/,$d' "$review/smb.conf" > "$review/smb.conf.~1~"
sed -e 's/%h server/%h files/' "$review/smb.conf" > "$review/smb.conf.~2~"
touch -d '2026-12-20 09:14' "$review/smb.conf.~1~"
touch -d '2026-12-22 16:40' "$review/smb.conf.~2~"
ASAN_OPTIONS=detect_leaks=0 QT_SCALE_FACTOR=$scale "$program" "$review/smb.conf" >/dev/null 2>&1 &
app_pid=$!
main=$(window_of "smb.conf - Vellicor")
sleep 0.8
focus_main; click 165 180; key ctrl+a
xdotool type --delay 5 "BRANCH"; sleep 0.2
# View > Raw Edit: a line Samba refuses, typed after the global section's header.
focus_main; key alt+v; key r
key ctrl+Home; key Down; key End; key Return
xdotool type --delay 5 "   security = share"; sleep 0.2
focus_main; key ctrl+s
shot "$(window_of "^Samba's check$")" review-check
key Escape
focus_main; key alt+f; key c
shot "$(window_of "^Review changes$")" review-diff
key Escape
# Another administrator changes the file; Save anyway past the check, then the changed-on-disk question.
sed -i 's/comment = Shared data/comment = Data of the whole office/' "$review/smb.conf"
focus_main; key ctrl+s
window_of "^Samba's check$" >/dev/null; key alt+s
shot "$(window_of "^File changed$")" review-changed
key alt+r
shot "$(window_of "^Review changes$")" review-changed-diff
key Escape
xdotool windowfocus "$(window_of "^File changed$")"; sleep 0.3; key Escape
# Revert (Yes; No is its default), then Restore backup with the newest backup chosen.
focus_main; key alt+f; key v
window_of "^Revert$" >/dev/null; key alt+y
focus_main; key alt+f; key b
shot "$(window_of "^Restore backup$")" review-restore
key Escape
focus_main; key alt+x
for _ in $(seq 1 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
for f in "$out"/review-*.png; do convert "$f" +dither -colors 128 -strip PNG8:"$f"; done
