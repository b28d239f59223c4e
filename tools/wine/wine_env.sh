# The Wine environment of a run, sourced by ./run: the packages, one Wine
# prefix per build folder, and an Xvfb display and a wineserver that are
# started for the run and stopped by their process ids when it ends, pass or
# fail.
#
#   wine_env_packages        install wine, wine32:i386, xvfb and imagemagick when missing
#   wine_env_start BUILDDIR  start Xvfb and the wineserver; make the prefix once
#   wine_env_stop            stop every process of the run's prefix, the server and Xvfb
#
# After wine_env_start, WINEPREFIX, WINEARCH, WINEDEBUG and DISPLAY are
# exported for the commands that follow.

WINE_ENV_XVFB_PID=""
WINE_ENV_SERVER_PID=""

wine_env_log() { printf '==> %s\n' "$*" >&2; }

wine_env_packages() {
    local missing=()
    command -v wine >/dev/null || missing+=(wine)
    dpkg -s wine32:i386 >/dev/null 2>&1 || missing+=(wine32:i386)
    command -v Xvfb >/dev/null || missing+=(xvfb)
    command -v import >/dev/null || missing+=(imagemagick)
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "run: these Debian packages are missing and installing them needs root: ${missing[*]}" >&2
        return 1
    fi
    wine_env_log "installing ${missing[*]} (a few minutes on a new machine)"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" fonts-wine >/dev/null
}

# A display number nobody uses. A lock left by a server that is no longer
# running (one killed before it could clean up) does not hold its display:
# the lock and the socket are removed and the display is taken.
wine_env_free_display() {
    local n pid
    for n in $(seq 90 199); do
        if [ -e "/tmp/.X$n-lock" ]; then
            pid=$(tr -dc '0-9' <"/tmp/.X$n-lock" 2>/dev/null || true)
            [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && continue
            rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
        fi
        if [ ! -e "/tmp/.X11-unix/X$n" ]; then
            echo "$n"
            return 0
        fi
    done
    return 1
}

wine_env_start() {
    local build=$1
    local display
    display=$(wine_env_free_display) || { echo "run: no free X display" >&2; return 1; }
    # Xvfb is started before the prefix is exported, so that it does not carry
    # WINEPREFIX in its environment: the sweep of the prefix's processes at the
    # end must not kill it before it has removed its lock and socket.
    env -u WINEPREFIX -u WINEARCH -u WINEDEBUG Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp \
        >/dev/null 2>&1 &
    WINE_ENV_XVFB_PID=$!
    export WINEARCH=win32 WINEDEBUG=-all
    export WINEPREFIX="$build/wineprefix"
    export DISPLAY=":$display"
    local i
    for i in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        kill -0 "$WINE_ENV_XVFB_PID" 2>/dev/null || { echo "run: Xvfb did not start" >&2; return 1; }
        sleep 0.05
    done

    if [ ! -f "$WINEPREFIX/.stavenor-ready" ]; then
        wine_env_log "making the Wine prefix $WINEPREFIX"
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        # No offer to install Mono or Gecko: nothing here needs them.
        WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
        wineserver -w
        # Without a window manager Wine waits 2 s whenever a top-level window
        # is hidden; unmanaged windows get the same messages without the wait.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
        # Wine's own fonts, so that dialogs are drawn in their real faces.
        local font
        for font in $(dpkg -L fonts-wine 2>/dev/null | grep '\.ttf$'); do
            cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
        done
        wineserver -w
        touch "$WINEPREFIX/.stavenor-ready"
    fi
    # One server for the whole run, so that each program starts at once, and
    # Wine's services started now, so that they do not inherit the output of
    # the first program run.
    wineserver -f -p >/dev/null 2>&1 &
    WINE_ENV_SERVER_PID=$!
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# The processes that run in this prefix (Wine's services and any program
# left over), found by their environment.
wine_env_prefix_pids() {
    local dir pid
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" = "$WINE_ENV_SERVER_PID" ] && continue
        [ "$pid" = "$WINE_ENV_XVFB_PID" ] && continue
        if { tr '\0' '\n' <"$dir/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
        fi
    done
}

wine_env_stop() {
    local pids
    if [ -n "${WINEPREFIX:-}" ]; then
        # Wine's services do not all end on SIGTERM.
        pids=$(wine_env_prefix_pids)
        if [ -n "$pids" ]; then
            # shellcheck disable=SC2086
            kill -KILL $pids 2>/dev/null || true
        fi
    fi
    if [ -n "$WINE_ENV_SERVER_PID" ]; then
        kill "$WINE_ENV_SERVER_PID" 2>/dev/null || true
        wait "$WINE_ENV_SERVER_PID" 2>/dev/null || true
    fi
    if [ -n "$WINE_ENV_XVFB_PID" ]; then
        kill "$WINE_ENV_XVFB_PID" 2>/dev/null || true
        wait "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    fi
    WINE_ENV_SERVER_PID=""
    WINE_ENV_XVFB_PID=""
    return 0
}
