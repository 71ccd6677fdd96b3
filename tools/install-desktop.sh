#!/usr/bin/env bash
# Registers Tonmarr with the desktop for this user: the tonmarr:// links,
# .tonmarr-practice files and a "Start in Safe Mode" action.
#
#   tools/install-desktop.sh <path-to-Tonmarr-executable>
#
# Installs into $XDG_DATA_HOME (default ~/.local/share): applications/tonmarr.desktop
# and mime/packages/tonmarr-practice.xml, only when missing or changed, and
# refreshes the desktop and MIME databases when their tools are present.
set -euo pipefail
shopt -u patsub_replacement 2>/dev/null || true

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SOURCE="$ROOT/resources/desktop"

if [ $# -ne 1 ]; then
    sed -n '2,9p' "$0" >&2
    exit 2
fi

exe="$(realpath -e -- "$1" 2>/dev/null)" || { echo "install-desktop: $1 does not exist" >&2; exit 1; }
if [ ! -f "$exe" ] || [ ! -x "$exe" ]; then
    echo "install-desktop: $exe is not an executable file" >&2
    exit 1
fi
case "$exe" in
    *$'\n'*|*$'\r'*|*$'\t'*) echo "install-desktop: the path holds control characters" >&2; exit 1 ;;
esac

data_home="${XDG_DATA_HOME:-}"
case "$data_home" in
    /*) ;;
    *) data_home="$HOME/.local/share" ;;
esac

# The executable as one quoted Exec argument: inside the quotes " ` $ \ take
# a backslash, then the value's own escaping doubles each backslash, and %
# is written %%.
quoted="$exe"
quoted="${quoted//\\/\\\\}"
quoted="${quoted//\"/\\\"}"
quoted="${quoted//\`/\\\`}"
quoted="${quoted//\$/\\\$}"
quoted="${quoted//\\/\\\\}"
quoted="${quoted//%/%%}"
quoted="\"$quoted\""

# Writes stdin to the file when its content differs; says whether it did.
install_if_changed() {
    local target="$1" content
    content="$(cat; printf x)"
    content="${content%x}"
    if [ -f "$target" ] && [ "$(cat "$target"; printf x)" = "${content}x" ]; then
        return 1
    fi
    mkdir -p "$(dirname "$target")"
    local temporary
    temporary="$(mktemp "$(dirname "$target")/.install-desktop.XXXXXX")"
    printf '%s' "$content" > "$temporary"
    chmod 0644 "$temporary"
    mv -f "$temporary" "$target"
    return 0
}

desktop_template="$(cat "$SOURCE/tonmarr.desktop"; printf x)"
desktop_template="${desktop_template%x}"
desktop="${desktop_template//@EXEC@/$quoted}"

if printf '%s' "$desktop" | install_if_changed "$data_home/applications/tonmarr.desktop"; then
    echo "install-desktop: installed $data_home/applications/tonmarr.desktop"
    if command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database -q "$data_home/applications" || true
    fi
fi

if install_if_changed "$data_home/mime/packages/tonmarr-practice.xml" < "$SOURCE/tonmarr-practice.xml"; then
    echo "install-desktop: installed $data_home/mime/packages/tonmarr-practice.xml"
    if command -v update-mime-database >/dev/null 2>&1; then
        update-mime-database "$data_home/mime" >/dev/null 2>&1 || true
    fi
fi
