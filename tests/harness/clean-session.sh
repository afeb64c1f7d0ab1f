#!/usr/bin/env bash
# Runs a command as on a machine where nobody is logged in, so that a test gives the same result
# inside a desktop session as without one: nothing of the caller's session reaches it (display,
# session bus, runtime and configuration folders, desktop, Qt and GTK settings, input methods,
# cursor theme, proxies, locale), and it gets a home, runtime, configuration, data and cache
# folder of its own, removed when it ends. The NAME=VALUE arguments are the settings the test
# itself asks for, set after the cleaning. Services (an X server, a session bus) are the test's
# own: with-xvfb.sh starts them.
#   clean-session.sh [NAME=VALUE...] <command> [arguments...]
set -euo pipefail

settings=()
while [ $# -gt 0 ] && [[ $1 =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
    settings+=("$1")
    shift
done
if [ $# -eq 0 ]; then
    echo "usage: $0 [NAME=VALUE...] <command> [arguments...]" >&2
    exit 2
fi

# What a graphical session, a desktop or its settings put into the environment.
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET XAUTHORITY DBUS_SESSION_BUS_ADDRESS \
    AT_SPI_BUS_ADDRESS SESSION_MANAGER DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN \
    XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME \
    XDG_CONFIG_DIRS XDG_DATA_DIRS XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE \
    XDG_SESSION_CLASS XDG_SESSION_ID XDG_SEAT XDG_VTNR XDG_MENU_PREFIX \
    DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION KDE_SESSION_UID GNOME_DESKTOP_SESSION_ID \
    GNOME_SHELL_SESSION_MODE GTK_THEME GTK_MODULES GTK2_RC_FILES GTK_RC_FILES GTK_IM_MODULE \
    GDK_BACKEND GDK_SCALE GDK_DPI_SCALE XMODIFIERS CLUTTER_IM_MODULE SDL_IM_MODULE \
    XCURSOR_THEME XCURSOR_SIZE XCURSOR_PATH NO_AT_BRIDGE ACCESSIBILITY_ENABLED \
    BROWSER DEFAULT_BROWSER SNAP FLATPAK_ID \
    http_proxy https_proxy ftp_proxy all_proxy no_proxy \
    HTTP_PROXY HTTPS_PROXY FTP_PROXY ALL_PROXY NO_PROXY \
    LANGUAGE LC_ALL LC_CTYPE LC_NUMERIC LC_TIME LC_COLLATE LC_MONETARY LC_MESSAGES LC_PAPER \
    LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION
# Every Qt setting: platform, theme, style, scale, font DPI, input method, accessibility ...
while read -r name; do
    unset "$name"
done < <(compgen -e | grep -E '^(QT|QML|QSG)_' || true)

# Text is UTF-8, as in any new user's shell; C.UTF-8 is there on every Debian system.
export LANG=C.UTF-8

session=$(mktemp -d "${TMPDIR:-/tmp}/clean-session.XXXXXX")
marker=SITE_PRESENCE_CLEAN_SESSION=$session
# The processes started in this session that are still there, into `pids`: they carry its marker
# in their environment, also those that left the command's process tree (a service the session
# bus started, say). Bash alone, so that no helper of this scan is found by it.
# shellcheck disable=SC2317 # run from a trap, which shellcheck 0.9 does not follow
session_processes() {
    local environ variables
    pids=()
    for environ in /proc/[0-9]*/environ; do
        variables=()
        mapfile -d '' variables 2>/dev/null <"$environ" || continue
        case " ${variables[*]} " in
            *" $marker "*) environ=${environ#/proc/} && pids+=("${environ%/environ}") ;;
        esac
    done
}
# Ends what the command left running, so that nothing outlives the test or writes into its
# folders afterwards.
# shellcheck disable=SC2317 # run from a trap, which shellcheck 0.9 does not follow
stop_session_processes() {
    local signal pids
    for signal in TERM TERM TERM KILL; do
        session_processes
        [ ${#pids[@]} -gt 0 ] || return 0
        kill -s "$signal" "${pids[@]}" 2>/dev/null || true
        sleep 0.2
    done
}
command_pid=
# shellcheck disable=SC2317 # run from a trap, which shellcheck 0.9 does not follow
cleanup() {
    if [ -n "$command_pid" ]; then
        kill "$command_pid" 2>/dev/null || true
        wait "$command_pid" 2>/dev/null || true
    fi
    stop_session_processes
    rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

mkdir -m 700 "$session/home" "$session/runtime"
export HOME=$session/home
export XDG_RUNTIME_DIR=$session/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
export XDG_CACHE_HOME=$HOME/.cache XDG_STATE_HOME=$HOME/.local/state
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
# Marks what runs in the session; with-xvfb.sh, run inside, leaves the environment as it is.
export "${marker?}"

for setting in "${settings[@]}"; do
    export "${setting?}"
done

# In the background, so that a signal to this script reaches the traps at once.
"$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit "$status"
