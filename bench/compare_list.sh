#!/bin/sh
# Times `vellicor-conf list` against Samba's `testparm -s` on the generated files of the listing
# benchmark, one run after the other on the same file, and shows the peak memory of each.
#
#   bench/compare_list.sh [BUILD_FOLDER] [SECTIONS...]     (defaults: build-rel, 10000 100000)
#
# BUILD_FOLDER is a Release build (cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release); the files go
# to a private temporary folder that is removed at the end. The last columns compare with the goals:
# list at most a tenth of testparm's time, and at most three times the file's size in memory.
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

printf '%9s %10s | %8s %9s | %8s %9s | %10s %10s\n' sections "file MiB" "list s" "list MiB" "tparm s" "tparm MiB" "time/tparm" "mem/file"
for n in $sections; do
    file=$folder/smb-$n.conf
    "$sample" --write-sample="$file" "$n"
    bytes=$(stat -c %s "$file")
    set -- $(measure "$conf" list "$file")
    list_s=$1 list_kb=$2
    set -- $(measure "$testparm" -s "$file")
    tp_s=$1 tp_kb=$2
    awk -v n="$n" -v b="$bytes" -v ls="$list_s" -v lk="$list_kb" -v ts="$tp_s" -v tk="$tp_kb" 'BEGIN {
        ratio = ts > 0 ? ls / ts : 0; mem = lk * 1024 / b
        printf "%9d %10.1f | %8.2f %9.1f | %8.2f %9.1f | %9.3f%s %9.2f%s\n", n, b / 1048576, ls, lk / 1024, ts, tk / 1024,
               ratio, (ratio <= 0.1 ? " " : "!"), mem, (mem <= 3 ? " " : "!")
    }'
    rm -f "$file"
done
echo "(! marks a figure over its goal: time at most 0.1 of testparm's, memory at most 3 times the file)"
