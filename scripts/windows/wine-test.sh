#!/usr/bin/env bash
# CTest's emulator for the cross-built programs: runs one under Wine and
# prints what it reported. A QTest program writes its report to a file,
# since Wine does not always pass a Windows program's stdout to a pipe.
#   wine-test.sh PROGRAM.exe [arguments...]
set -uo pipefail
program=$1
shift
name=$(basename "$program" .exe)
wine=/usr/lib/wine/wine64
case $name in
test_*)
    report="$name.report.txt"
    rm -f "$report"
    "$wine" "$program" "$@" -o "$report,txt" >/dev/null 2>&1
    status=$?
    tr -d '\r' <"$report" 2>/dev/null || echo "$name wrote no report"
    exit $status
    ;;
*)
    exec "$wine" "$program" "$@"
    ;;
esac
