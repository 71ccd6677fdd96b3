#!/usr/bin/env bash
# Runs one fuzz target over its seed corpus for a bounded time.
#
#   run-fuzzer.sh <target> <seed corpus folder> <work folder>
#
# TONMARR_FUZZ_SECONDS: how long at most (default 60). TONMARR_FUZZ_RUNS: stop
# after that many inputs, or "table" for the target's count in
# replay-runs.txt. Every seed runs first, so a regression input that crashes
# again fails at once.
#
# Random runs (the default) start from the seeds and the inputs earlier runs
# found in <work>/corpus, and add what they find there. TONMARR_FUZZ_SEED
# makes a replay instead: libFuzzer's random source starts from that seed and
# the run from the seeds alone (its own finds go to <work>/replay/corpus,
# emptied first), so the same seed and count run the same inputs on every
# machine.
#
# A crash, hang, leak or over-large allocation goes to <work>/findings and the
# exit status is libFuzzer's: non-zero on a finding. libFuzzer's output goes
# to <work>/last.log (a replay's to <work>/replay/last.log, so that a replay
# and a random run of one target can run at once); the end of it is printed
# on a finding.
set -euo pipefail

mkdir -p "$3/corpus" "$3/findings"
target="$(realpath "$1")" seeds="$(realpath -m "$2")" work="$(realpath "$3")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name="$(basename "$target")"
name="${name%Fuzzer}"

# Undefined behaviour ends the input, except JUCE's own cases listed there.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

seconds="${TONMARR_FUZZ_SECONDS:-60}"
runs="${TONMARR_FUZZ_RUNS:-}"
if [ "$runs" = table ]; then
    runs="$(awk -v n="$name" '$1 == n { print $2 }' "$here/replay-runs.txt")"
    [ -n "$runs" ] || runs="$(awk '$1 == "*" { print $2 }' "$here/replay-runs.txt")"
fi

args=(
    -max_total_time="$seconds"
    # One input that takes this long (seconds) is a hang, even under load.
    -timeout="${TONMARR_FUZZ_TIMEOUT:-30}"
    # A reader never needs this much for one small input.
    -rss_limit_mb=2048
    -malloc_limit_mb=1024
    -artifact_prefix="$work/findings/"
    -print_final_stats=1
)
[ -n "$runs" ] && args+=(-runs="$runs")
dict="$seeds.dict"
[ -f "$dict" ] && args+=(-dict="$dict")

dirs=("$work/corpus")
log="$work/last.log"
if [ -n "${TONMARR_FUZZ_SEED:-}" ]; then
    rm -rf "$work/replay"
    mkdir -p "$work/replay/corpus"
    dirs=("$work/replay/corpus")
    log="$work/replay/last.log"
    # No rereading of the corpus folder on a clock: only the seed and the count decide.
    args+=(-seed="$TONMARR_FUZZ_SEED" -reload=0)
fi
[ -d "$seeds" ] && dirs+=("$seeds")

echo "fuzzing $name for ${runs:+$runs inputs or }$seconds s${TONMARR_FUZZ_SEED:+ from seed $TONMARR_FUZZ_SEED}; findings go to $work/findings"
cd "$work"
status=0
"$target" "${args[@]}" "${dirs[@]}" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 150 "$log"
    echo "fuzz target $name failed (status $status); the input is in $work/findings"
else
    grep '^stat::' "$log" || true
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || true
fi
exit "$status"
