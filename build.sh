#!/usr/bin/env bash
# Tonmarr: set up, build, run and test on Debian 12.
#
#   ./build.sh run     install what is missing, build, and start Tonmarr
#   ./build.sh test    install what is missing, build, and run every test
#   ./build.sh build   install what is missing and build
#   ./build.sh bench   build and run the benchmarks
#   ./build.sh fuzz [Name...]
#                      build the fuzz targets and run each (or the named ones)
#                      on random inputs for TONMARR_FUZZ_SECONDS (default 600)
#
# TONMARR_BUILD_DIR chooses the build folder (default: ./build), and the fuzz
# build goes to its fuzz/ folder; TONMARR_JOBS caps the build and test jobs.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${TONMARR_BUILD_DIR:-$ROOT/build}"
FUZZ_BUILD="$BUILD/fuzz"
# A JUCE module unit takes up to 1.5 GB to compile: keep the jobs within memory.
mem_jobs=$(( $(awk '/MemAvailable/ {print $2}' /proc/meminfo) / 1500000 ))
JOBS="$(nproc)"
[ "$mem_jobs" -ge 1 ] && [ "$mem_jobs" -lt "$JOBS" ] && JOBS=$mem_jobs
# Several builds sharing one machine can each take fewer jobs.
JOBS="${TONMARR_JOBS:-$JOBS}"

PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source juce-tools
    libasound2-dev libjack-jackd2-dev libcurl4-gnutls-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev
    libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
    libunwind-dev nlohmann-json3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    librubberband-dev libsoundtouch-dev libaubio-dev
    fonts-noto-core fonts-noto-cjk xdg-utils shared-mime-info desktop-file-utils libglib2.0-bin
    xvfb xauth x11-utils xdotool jackd2 openbox
    clang libclang-rt-14-dev
)

log() { printf '== %s\n' "$*"; }

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    log "installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    # jackd2 asks about real-time priority; the default answer is fine.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    # Cache hits across checkouts in different folders.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
    if [ ! -f "$BUILD/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$BUILD" -j "$JOBS" "$@"
}

# The fuzz targets: clang with libFuzzer and the sanitizers, in a folder of
# their own so the main build keeps its flags.
build_fuzzers() {
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
    if [ ! -f "$FUZZ_BUILD/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
            -DTONMARR_FUZZ=ON -DTONMARR_BUILD_TESTS=OFF -DTONMARR_BUILD_BENCH=OFF
    fi
    cmake --build "$FUZZ_BUILD" -j "$JOBS" --target tonmarr_fuzzers
}

# Fuzz targets at once: each may take up to 2 GB while it runs.
FUZZ_JOBS=$JOBS
[ "$FUZZ_JOBS" -gt 6 ] && FUZZ_JOBS=6

# Runs the fuzz targets (all, or those named) for at most $1 seconds each,
# FUZZ_JOBS at a time; fails on any finding. TONMARR_FUZZ_REPLAY and
# TONMARR_FUZZ_RUNS pass to tests/fuzz/run-fuzzer.sh.
run_fuzzers() {
    local seconds="$1"; shift
    local filter=()
    if [ $# -gt 0 ]; then
        local IFS='|'
        filter=(-R "^fuzz\.($*)\$")
    fi
    (cd "$FUZZ_BUILD" && TONMARR_FUZZ_SECONDS="$seconds" \
        ctest --output-on-failure -L fuzz -j "$FUZZ_JOBS" --timeout $((seconds + 600)) "${filter[@]}")
}

# The test command's fuzzing replays each target's seeds and the inputs in
# tests/fuzz/replay/, each once: the same inputs on every machine, so that a
# run fails only on a change of the program, never on a random find.
run_fuzzers_for_test() {
    TONMARR_FUZZ_REPLAY=1 run_fuzzers 300
}

# Tests never touch the player's own profile: HOME, the XDG folders and the
# temporary folder point into a fresh folder, removed by cleanup.
TEST_HOME=""
use_test_home() {
    TEST_HOME="$(mktemp -d /tmp/tonmarr-test-home.XXXXXX)"
    # Temporary files of the tests (and of tests that die) go with it.
    mkdir -p "$TEST_HOME/tmp" && chmod 0711 "$TEST_HOME" && chmod 1777 "$TEST_HOME/tmp"
    export HOME="$TEST_HOME" XDG_CONFIG_HOME="$TEST_HOME/.config" XDG_DATA_HOME="$TEST_HOME/.local/share" TMPDIR="$TEST_HOME/tmp"
}

# Starts a private X server when none is reachable; sets DISPLAY.
XVFB_PID=""
start_xvfb() {
    if [ "${1:-}" != "always" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "Xvfb did not start" >&2
    return 1
}

# Starts a JACK server with the dummy driver under a private name.
JACK_PID=""
JACK_SERVER="tonmarr-test-$$"
start_jack() {
    # A JACK server that died without cleaning up keeps its place in the
    # shared registry, which holds only a few; with no server running at all,
    # every entry is stale and the registry can go.
    if command -v pgrep >/dev/null && ! pgrep -x jackd >/dev/null && ! pgrep -x jackdbus >/dev/null; then
        rm -rf /dev/shm/jack-shm-registry /dev/shm/jack-[0-9]* /dev/shm/jack_sem.* \
            /dev/shm/jack_db-* /dev/shm/jack_*_0_0 2>/dev/null || true
    fi
    JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER="$JACK_SERVER" \
        jackd --no-realtime -d dummy -r 48000 -p 128 >"$BUILD/jackd.log" 2>&1 &
    JACK_PID=$!
    if ! JACK_DEFAULT_SERVER="$JACK_SERVER" timeout 20 jack_wait -w >/dev/null 2>&1; then
        echo "the JACK dummy server did not start; see $BUILD/jackd.log" >&2
        return 1
    fi
}

# Starts openbox on the display for the tests that need a window manager;
# stop_openbox ends it again.
OPENBOX_PID=""
start_openbox() {
    openbox --sm-disable >"$BUILD/openbox.log" 2>&1 &
    OPENBOX_PID=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.1
    done
    echo "openbox did not start; see $BUILD/openbox.log" >&2
    return 1
}

stop_openbox() {
    [ -n "$OPENBOX_PID" ] && kill "$OPENBOX_PID" 2>/dev/null && wait "$OPENBOX_PID" 2>/dev/null
    OPENBOX_PID=""
    return 0
}

cleanup() {
    stop_openbox
    [ -n "$TEST_HOME" ] && rm -rf "$TEST_HOME"
    [ -n "$JACK_PID" ] && kill "$JACK_PID" 2>/dev/null && wait "$JACK_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    return 0
}
trap cleanup EXIT

install_desktop_files() {
    [ -x "$ROOT/tools/install-desktop.sh" ] && "$ROOT/tools/install-desktop.sh" "$BUILD/bin/Tonmarr" || true
}

case "${1:-}" in
    run)
        install_packages
        configure_and_build --target Tonmarr
        install_desktop_files
        start_xvfb
        "$BUILD/bin/Tonmarr"
        ;;
    build)
        install_packages
        configure_and_build
        ;;
    test)
        install_packages
        configure_and_build
        start_xvfb always
        start_jack
        use_test_home
        status=0
        # Only the audio tests see the JACK server: libjack can deadlock when
        # many clients open and close at once, and nothing else needs it.
        (cd "$BUILD" && env -u JACK_DEFAULT_SERVER ctest --output-on-failure --timeout 900 -j "$JOBS" -LE 'audio|wm') || status=$?
        (cd "$BUILD" && JACK_DEFAULT_SERVER="$JACK_SERVER" ctest --output-on-failure --timeout 900 -L audio) || status=$?
        # The window-manager tests, one at a time, with openbox on the same display.
        if start_openbox; then
            (cd "$BUILD" && env -u JACK_DEFAULT_SERVER ctest --output-on-failure --timeout 900 -L wm) || status=$?
        else
            status=1
        fi
        stop_openbox
        # The fuzz targets on their fixed inputs: a crash, hang or leak fails the run.
        build_fuzzers || status=$?
        run_fuzzers_for_test || status=$?
        exit $status
        ;;
    fuzz)
        shift
        install_packages
        build_fuzzers
        use_test_home
        status=0
        run_fuzzers "${TONMARR_FUZZ_SECONDS:-600}" "$@" || status=$?
        # How many inputs each target ran, from its last log.
        names=("$@")
        [ ${#names[@]} -gt 0 ] || names=($(ls "$FUZZ_BUILD/tests/fuzz/work"))
        for name in "${names[@]}"; do
            log="$FUZZ_BUILD/tests/fuzz/work/$name/last.log"
            [ -f "$log" ] && printf '%s: %s inputs\n' "$name" \
                "$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
        done
        exit $status
        ;;
    bench)
        install_packages
        configure_and_build --target tonmarr_bench
        "$BUILD/bench/tonmarr_bench"
        # The running program: idle CPU in each view and the start-up time,
        # on a display and a JACK dummy server of its own.
        start_xvfb always
        start_jack
        use_test_home
        JACK_DEFAULT_SERVER="$JACK_SERVER" "$ROOT/bench/idle-cpu.sh" "$BUILD/bin/Tonmarr"
        ;;
    *)
        sed -n '2,10p' "$0"
        exit 2
        ;;
esac
