#!/usr/bin/env bash
# Tonmarr: set up, build, run and test on Debian 12.
#
#   ./build.sh run     install what is missing, build, and start Tonmarr
#   ./build.sh test    install what is missing, build, and run every test
#   ./build.sh build   install what is missing and build
#   ./build.sh bench   build and run the benchmarks
#
# TONMARR_BUILD_DIR chooses the build folder (default: ./build); TONMARR_JOBS
# caps the build and test jobs.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${TONMARR_BUILD_DIR:-$ROOT/build}"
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
    fonts-noto-core xdg-utils shared-mime-info desktop-file-utils
    xvfb xauth x11-utils xdotool jackd2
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
    JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER="$JACK_SERVER" \
        jackd --no-realtime -d dummy -r 48000 -p 128 >"$BUILD/jackd.log" 2>&1 &
    JACK_PID=$!
    if ! JACK_DEFAULT_SERVER="$JACK_SERVER" timeout 20 jack_wait -w >/dev/null 2>&1; then
        echo "the JACK dummy server did not start; see $BUILD/jackd.log" >&2
        return 1
    fi
}

cleanup() {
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
        # Tests never touch the player's own profile.
        TEST_HOME="$(mktemp -d /tmp/tonmarr-test-home.XXXXXX)"
        # Temporary files of the tests (and of tests that die) go with it.
        mkdir -p "$TEST_HOME/tmp" && chmod 0711 "$TEST_HOME" && chmod 1777 "$TEST_HOME/tmp"
        export HOME="$TEST_HOME" XDG_CONFIG_HOME="$TEST_HOME/.config" XDG_DATA_HOME="$TEST_HOME/.local/share" TMPDIR="$TEST_HOME/tmp"
        status=0
        # Only the audio tests see the JACK server: libjack can deadlock when
        # many clients open and close at once, and nothing else needs it.
        (cd "$BUILD" && env -u JACK_DEFAULT_SERVER ctest --output-on-failure --timeout 900 -j "$JOBS" -LE audio) || status=$?
        (cd "$BUILD" && JACK_DEFAULT_SERVER="$JACK_SERVER" ctest --output-on-failure --timeout 900 -L audio) || status=$?
        rm -rf "$TEST_HOME"
        exit $status
        ;;
    bench)
        install_packages
        configure_and_build --target tonmarr_bench
        "$BUILD/bench/tonmarr_bench"
        ;;
    *)
        sed -n '2,10p' "$0"
        exit 2
        ;;
esac
