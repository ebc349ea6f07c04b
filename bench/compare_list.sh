#!/bin/sh
# Times vellicor-conf's list, show, get, set and check against Samba's `testparm -s` on the generated
# files of the listing benchmark, one run after the other on the same file, and shows the peak memory
# of each side by side.
#
#   bench/compare_list.sh [BUILD_FOLDER] [SECTIONS...]     (defaults: build-rel, 10000 100000)
#
# BUILD_FOLDER is a Release build (cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release); the files go
# to a private temporary folder that is removed at the end. The reads (list, show, get) are compared with
# `testparm -s FILE`; set with copying the file and `testparm -s` on the copy, the least a checked write
# does; check with `testparm -s FILE`. The peak of set and check is that of the largest process of the
# run, testparm's child included (bench_cli_commands gives ours alone, without the check). The last
# columns compare with the goals: list at most 0.1 of testparm's time and 3 times the file in memory;
# show and get 0.05 and 2 times; set 1.05 and 2.5 times; check 1.05 of testparm's time.
set -eu

build=${1:-build-rel}
[ $# -gt 0 ] && shift
sections=${*:-10000 100000}

conf=$build/src/cli/vellicor-conf
sample=$build/bench/bench_storage_listing
for program in "$conf" "$sample"; do
    [ -x "$program" ] || { echo "compare_list.sh: $program is not built" >&2; exit 1; }
done
testparm=$(command -v testparm || true)
[ -n "$testparm" ] || { echo "compare_list.sh: testparm is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "compare_list.sh: /usr/bin/time (Debian package time) is not installed" >&2; exit 1; }

folder=$(mktemp -d "${TMPDIR:-/tmp}/vellicor-compare-XXXXXX")
trap 'rm -rf "$folder"' EXIT INT TERM HUP

# "seconds kilobytes" of one run, its output thrown away.
measure() {
    /usr/bin/time -f '%e %M' -o "$folder/time" "$@" >/dev/null 2>&1 || true
    cat "$folder/time"
}

# One row: the command, its time and peak, the reference's, and the ratios against their goals.
row() {
    awk -v n="$1" -v what="$2" -v b="$3" -v os="$4" -v ok="$5" -v ts="$6" -v tk="$7" -v tgoal="$8" -v mgoal="$9" 'BEGIN {
        ratio = ts > 0 ? os / ts : 0; mem = ok * 1024 / b
        printf "%9d %-6s %8.1f | %8.2f %9.1f | %8.2f %9.1f | %9.3f%s %9.2f%s\n", n, what, b / 1048576, os, ok / 1024,
               ts, tk / 1024, ratio, (ratio <= tgoal ? " " : "!"), mem, (mgoal == 0 || mem <= mgoal ? " " : "!")
    }'
}

printf '%9s %-6s %8s | %8s %9s | %8s %9s | %10s %10s\n' sections command "file MiB" "ours s" "ours MiB" "tparm s" \
    "tparm MiB" "time/tparm" "mem/file"
for n in $sections; do
    file=$folder/smb-$n.conf
    copy=$folder/copy-$n.conf
    "$sample" --write-sample="$file" "$n"
    bytes=$(stat -c %s "$file")
    share=share$((n / 2))
    set -- $(measure "$testparm" -s "$file")
    tp_s=$1 tp_kb=$2
    set -- $(measure "$conf" list "$file")
    row "$n" list "$bytes" "$1" "$2" "$tp_s" "$tp_kb" 0.1 3
    set -- $(measure "$conf" show "$file" "$share")
    row "$n" show "$bytes" "$1" "$2" "$tp_s" "$tp_kb" 0.05 2
    set -- $(measure "$conf" get "$file" "$share" path)
    row "$n" get "$bytes" "$1" "$2" "$tp_s" "$tp_kb" 0.05 2
    set -- $(measure sh -c 'cp "$1" "$2" && exec "$3" -s "$2"' sh "$file" "$copy" "$testparm")
    copy_s=$1 copy_kb=$2
    cp "$file" "$copy"
    set -- $(measure "$conf" set "$copy" "$share" comment=changed)
    row "$n" set "$bytes" "$1" "$2" "$copy_s" "$copy_kb" 1.05 2.5
    set -- $(measure "$conf" check "$file")
    row "$n" check "$bytes" "$1" "$2" "$tp_s" "$tp_kb" 1.05 0
    rm -f "$file" "$copy" "$copy".*
done
echo "(! marks a figure over its goal; the peak of set and check includes testparm's, which runs as their child)"
