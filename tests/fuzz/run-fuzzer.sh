#!/usr/bin/env bash
# Runs one fuzz target over its inputs.
#
#   run-fuzzer.sh <target> <seed corpus folder> <work folder>
#
# The target's inputs are its seeds (our own valid and broken files) and its
# replay inputs, tests/fuzz/replay/<Name>/: inputs earlier fuzzing found
# that reach code the seeds do not, all of which passed.
#
# TONMARR_FUZZ_REPLAY=1 runs each of those inputs once and nothing else: the
# test command's fuzz stage, the same inputs on every machine. (libFuzzer's
# own runs from a fixed seed are not repeatable here: its choice of inputs
# follows the coverage of each run, which threads, clock times, random
# names and pointer values change from run to run.)
#
# Otherwise the run fuzzes: libFuzzer mutates from those inputs and the ones
# earlier runs found in <work>/corpus, adding what it finds there, for
# TONMARR_FUZZ_SECONDS (default 60) or TONMARR_FUZZ_RUNS inputs. To keep
# what a long run found for every later replay, merge it into the replay
# folder: <target> -merge=1 -use_counters=0 -use_cmp=0 tests/fuzz/replay/<Name> <work>/corpus
#
# A crash, hang, leak or over-large allocation goes to <work>/findings and the
# exit status is libFuzzer's: non-zero on a finding. libFuzzer's output goes
# to <work>/last.log (a replay's to <work>/replay.log, so that a replay and a
# fuzzing run of one target can run at once); the end of it is printed on a
# finding.
set -euo pipefail

mkdir -p "$3/corpus" "$3/findings"
target="$(realpath "$1")" seeds="$(realpath -m "$2")" work="$(realpath "$3")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name="$(basename "$target")"
name="${name%Fuzzer}"

# Undefined behaviour ends the input, except JUCE's own cases listed there.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

seconds="${TONMARR_FUZZ_SECONDS:-60}"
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
dict="$seeds.dict"
[ -f "$dict" ] && args+=(-dict="$dict")

inputs=()
[ -d "$seeds" ] && inputs+=("$seeds")
[ -d "$here/replay/$name" ] && inputs+=("$here/replay/$name")

if [ "${TONMARR_FUZZ_REPLAY:-}" = 1 ]; then
    # Every input once, none mutated. The first folder is where libFuzzer
    # would add inputs: an empty one of the run's own.
    rm -rf "$work/replay"
    mkdir -p "$work/replay"
    dirs=("$work/replay" "${inputs[@]}")
    log="$work/replay.log"
    args+=(-runs=0 -seed=1)
    echo "replaying $name's inputs; findings go to $work/findings"
else
    dirs=("$work/corpus" "${inputs[@]}")
    log="$work/last.log"
    [ -n "${TONMARR_FUZZ_RUNS:-}" ] && args+=(-runs="$TONMARR_FUZZ_RUNS")
    echo "fuzzing $name for ${TONMARR_FUZZ_RUNS:+$TONMARR_FUZZ_RUNS inputs or }$seconds s; findings go to $work/findings"
fi

cd "$work"
status=0
"$target" "${args[@]}" "${dirs[@]}" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 150 "$log"
    echo "fuzz target $name failed (status $status); the input is in $work/findings"
else
    grep '^stat::' "$log" || true
fi
exit "$status"
