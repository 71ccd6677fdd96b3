#!/usr/bin/env bash
# Runs one fuzz target over its seed corpus for a bounded time.
#
#   run-fuzzer.sh <target> <seed corpus folder> <work folder>
#
# TONMARR_FUZZ_SECONDS: how long (default 60). TONMARR_FUZZ_RUNS: stop after
# that many inputs instead. Every seed runs first, so a regression input that
# crashes again fails at once. New inputs go to <work>/corpus (kept for the
# next run), a crash, hang, leak or over-large allocation to <work>/findings
# and the exit status is libFuzzer's: non-zero on a finding. libFuzzer's
# output goes to <work>/last.log; the end of it is printed on a finding.
set -euo pipefail

mkdir -p "$3/corpus" "$3/findings"
target="$(realpath "$1")" seeds="$(realpath -m "$2")" work="$(realpath "$3")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Undefined behaviour ends the input, except JUCE's own cases listed there.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

args=(
    -max_total_time="${TONMARR_FUZZ_SECONDS:-60}"
    # One input that takes this long (seconds) is a hang, even under load.
    -timeout="${TONMARR_FUZZ_TIMEOUT:-30}"
    # A reader never needs this much for one small input.
    -rss_limit_mb=2048
    -malloc_limit_mb=1024
    -artifact_prefix="$work/findings/"
    -print_final_stats=1
)
[ -n "${TONMARR_FUZZ_RUNS:-}" ] && args+=(-runs="$TONMARR_FUZZ_RUNS")
dict="$seeds.dict"
[ -f "$dict" ] && args+=(-dict="$dict")

dirs=("$work/corpus")
[ -d "$seeds" ] && dirs+=("$seeds")

echo "fuzzing $(basename "$target") for ${TONMARR_FUZZ_SECONDS:-60} s; findings go to $work/findings"
cd "$work"
status=0
"$target" "${args[@]}" "${dirs[@]}" >"$work/last.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 150 "$work/last.log"
    echo "fuzz target $(basename "$target") failed (status $status); the input is in $work/findings"
else
    grep '^stat::' "$work/last.log" || true
fi
exit "$status"
