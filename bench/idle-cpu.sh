#!/usr/bin/env bash
# Idle cost of the running program and its start-up time.
#
#   bench/idle-cpu.sh TONMARR [SECONDS]
#
# Needs an X display (DISPLAY) and a JACK server (JACK_DEFAULT_SERVER) at 128
# frames; ./build.sh bench starts both. Every run has a fresh home of its own.
#
# Start-up: five starts on an empty profile, each timed from the start of the
# process until its window is mapped on the display; the median, and the
# log's start-up lines of the last start (where the time went).
#
# Idle: the program with its window shown and nothing playing, for SECONDS
# (default 30) in each view: PLAY, PLAY with the spectrum analyser, PRACTICE
# stopped with a song loaded, and the mini view. Reported as shares of one
# core: the whole process, the process without the audio thread, and the
# audio thread (the thread of the process that took the most time in the
# JACK callback; named after the program, as libjack makes it), then each
# thread that took time. Goal: at most 1 % of a core in each.
set -euo pipefail

APP="${1:?usage: idle-cpu.sh TONMARR [SECONDS]}"
SECONDS_EACH="${2:-30}"
STARTS=5
TICKS=$(getconf CLK_TCK)
WORK="$(mktemp -d /tmp/tonmarr-idle.XXXXXX)"
APP_PID=""

finish() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
    rm -rf "$WORK"
    return 0
}
trap finish EXIT

[ -n "${DISPLAY:-}" ] || { echo "idle-cpu: no DISPLAY" >&2; exit 1; }
[ -n "${JACK_DEFAULT_SERVER:-}" ] || echo "idle-cpu: JACK_DEFAULT_SERVER not set; the default server is used" >&2

use_home() {
    export HOME="$WORK/$1" XDG_CONFIG_HOME="$WORK/$1/.config" XDG_DATA_HOME="$WORK/$1/.local/share"
    mkdir -p "$HOME"
}

profile() { echo "$XDG_CONFIG_HOME/Tonmarr/Profiles/Default"; }
log_file() { echo "$XDG_CONFIG_HOME/Tonmarr/Logs/tonmarr.log"; }

now_ms() { date +%s%3N; }

# The window of the program titled Tonmarr, once mapped; empty when none came.
wait_for_window() {
    local until=$(( $(now_ms) + 20000 ))
    while [ "$(now_ms)" -lt "$until" ]; do
        local id
        id=$(xdotool search --onlyvisible --pid "$APP_PID" --name '^Tonmarr' 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.01
    done
    return 1
}

wait_for_log() {
    local until=$(( $(now_ms) + ${2:-30000} ))
    while [ "$(now_ms)" -lt "$until" ]; do
        grep -q "$1" "$(log_file)" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "idle-cpu: \"$1\" never appeared in the log" >&2
    return 1
}

start_app() {
    "$APP" >"$HOME/out.txt" 2>&1 &
    APP_PID=$!
}

stop_app() {
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    # Not a failed launch: the next start is a normal one.
    rm -f "$XDG_CONFIG_HOME/Tonmarr/launch.pending"
}

# Each thread's id, name and CPU ticks so far.
thread_ticks() {
    local t
    for t in /proc/"$APP_PID"/task/*; do
        [ -r "$t/stat" ] || continue
        # The name sits in parentheses and may hold spaces: fields after it.
        local stat name
        stat=$(cat "$t/stat" 2>/dev/null) || continue
        name=$(cat "$t/comm" 2>/dev/null | tr ' ' '_')
        echo "${t##*/} $name $(echo "${stat##*) }" | awk '{ print $12 + $13 }')"
    done | sort
}

# CPU over SECONDS_EACH, as shares of one core.
measure() {
    local label="$1" before after
    before="$WORK/before" after="$WORK/after"
    thread_ticks >"$before"
    local start end
    start=$(now_ms)
    sleep "$SECONDS_EACH"
    thread_ticks >"$after"
    end=$(now_ms)
    join "$before" "$after" | awk -v label="$label" -v ticks="$TICKS" -v ms=$((end - start)) -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
        {
            used = ($5 - $3) / ticks;
            share[$1] = 100.0 * used / (ms / 1000.0); name[$1] = $2; total += share[$1];
            # The audio thread: the busiest of the threads libjack names after the program.
            if ($2 == "Tonmarr" && NR > 1 && share[$1] > audio) { audio = share[$1]; audioTid = $1 }
        }
        END {
            printf "%-28s process %5.2f %%   without audio thread %5.2f %%   audio thread %5.2f %%   (load %s)\n",
                   label, total, total - audio, audio, load;
            for (t in share)
                if (share[t] >= 0.05)
                    printf "    %-20s %6s %5.2f %%%s\n", name[t], t, share[t], t == audioTid ? "  (audio)" : "";
        }'
}

#------------------------------------------------------------------------------
# Start to window, empty profile each time.
times=()
for run in $(seq 1 $STARTS); do
    use_home "start$run"
    begin=$(now_ms)
    start_app
    wait_for_window >/dev/null || { echo "idle-cpu: no window" >&2; exit 1; }
    times+=($(( $(now_ms) - begin )))
    wait_for_log "Startup ready"
    [ "$run" -eq "$STARTS" ] && last_log=$(grep -E "Start-up|Audio initialized|Main window shown|Startup ready" "$(log_file)" || true)
    stop_app
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "Start to window, empty profile, $STARTS runs (ms): ${times[*]}"
echo "    median ${sorted[$((STARTS / 2))]} ms (goal <= 500 ms)   (load $(cut -d' ' -f1-3 /proc/loadavg))"
echo "    the last start's log:"
echo "$last_log" | sed 's/^/      /'

#------------------------------------------------------------------------------
# Idle. One profile, set up by a first start; each view its own start.
use_home idle
start_app
wait_for_window >/dev/null
wait_for_log "Startup ready"
stop_app

# A ten-second stereo 16-bit track (silence) for the Practice song.
track="$HOME/Track.wav"
{
    printf 'RIFF\x24\x4c\x1d\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00\x80\xbb\x00\x00\x00\xee\x02\x00\x04\x00\x10\x00'
    printf 'data\x00\x4c\x1d\x00'
    head -c 1920000 /dev/zero
} >"$track"

settings="$(profile)/ui_settings.xml"

# The profile's UI settings with the welcome done and the given flags.
write_settings() {
    echo "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" >"$settings"
    echo "<UiSettings welcomeCompleted=\"1\" tunerMute=\"1\" $*/>" >>"$settings"
}

cat >"$(profile)/practice.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PracticeLibrary version="6" sharedListsMigrated="1" selected="idle-song">
  <Song id="idle-song" title="Idle" artist="Bench" audio="$track" speed="1" position="2"/>
</PracticeLibrary>
EOF

run_view() {
    local label="$1" key="$2"; shift 2
    write_settings "$@"
    : >"$(log_file)"
    start_app
    local window
    window=$(wait_for_window)
    wait_for_log "Startup ready"

    if [ -n "$key" ]; then
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        sleep 0.5
        xdotool key --clearmodifiers "$key"
        wait_for_log "Mode: Practice" 10000 || true
    fi

    # Settled: the start-up's own work done.
    sleep 5
    measure "$label"
    stop_app
}

echo "Idle CPU, ${SECONDS_EACH} s each, as shares of one core (goal <= 1 % each):"
run_view "PLAY" ""
run_view "PLAY with spectrum" "" 'headerAnalyzer="1"'
run_view "PRACTICE stopped, song" "k"
run_view "mini view" "" 'miniMode="1"'
