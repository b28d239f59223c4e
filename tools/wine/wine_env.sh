# The Wine environment of a run, sourced by ./run: the packages, one Wine
# prefix per build folder, and an Xvfb display and a wineserver that are
# started for the run and stopped by their process ids when it ends, pass,
# fail or interrupted.
#
#   wine_env_packages        install wine, wine32:i386, xvfb and imagemagick when missing
#   wine_env_start BUILDDIR  take the build folder's Wine lock (waiting, with a message,
#                            while another run of this checkout holds it), start Xvfb
#                            and the wineserver, make the prefix once
#   wine_env_run COMMAND...  run a command in the environment; an interruption
#                            (Ctrl+C, SIGTERM, SIGHUP) ends it and the environment at once
#   wine_env_stop            stop every process of the prefix, the server and Xvfb, remove
#                            the server's folder in /tmp, and let go of the lock
#
# After wine_env_start, WINEPREFIX, WINEARCH, WINEDEBUG and DISPLAY are
# exported for the commands that follow, and wine_env_stop is trapped on
# exit and on those signals.
#
# One prefix holds one registry, one set of named objects and one plug-in
# folder, so two runs of one checkout cannot share it: the second waits for
# the first. Xvfb and the wineserver are started with the parent-death
# signal SIGTERM, so that even a run killed outright (SIGKILL, a test's
# time-out) takes them with it and Xvfb removes its lock and socket.

WINE_ENV_XVFB_PID=""
WINE_ENV_SERVER_PID=""
WINE_ENV_LOCK=""
WINE_ENV_LOCK_FD=""
WINE_ENV_CHILD_PID=""
WINE_ENV_GUARD_PID=""
WINE_ENV_SCRIPT=${BASH_SOURCE[0]}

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
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" fonts-wine >/dev/null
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

# Takes the build folder's Wine lock. The holder writes its process id and
# command beside the lock, for the message of a run that waits. A lock
# still held after its holder has died is held by Wine processes that
# outlived it (they inherited the descriptor): they are ended. A run inside
# the run that holds the lock would wait for ever, so it stops instead.
wine_env_lock() {
    local build=$1 owner="" owner_pid said=0 pid
    mkdir -p "$build"
    WINE_ENV_LOCK="$build/wine-run.lock"
    exec {WINE_ENV_LOCK_FD}>>"$WINE_ENV_LOCK"
    until flock -n "$WINE_ENV_LOCK_FD"; do
        owner=$(cat "$WINE_ENV_LOCK.owner" 2>/dev/null || true)
        owner_pid=${owner%% *}
        if [ -n "$owner_pid" ] && ! kill -0 "$owner_pid" 2>/dev/null; then
            for pid in $(wine_env_lock_holders); do
                kill -KILL "$pid" 2>/dev/null || true
            done
        elif [ -n "$owner_pid" ] && wine_env_is_ancestor "$owner_pid"; then
            echo "run: this command runs inside the Wine run that holds $build ($owner): run it on its own" >&2
            exec {WINE_ENV_LOCK_FD}>&-
            WINE_ENV_LOCK_FD=""
            return 1
        elif [ $said -eq 0 ]; then
            wine_env_log "another Wine run of this checkout is using $build (${owner:-starting}); waiting for it to end"
            said=1
        fi
        sleep 1
    done
    [ $said -eq 1 ] && wine_env_log "the other Wine run has ended; going on"
    printf '%s %s\n' "$$" "$(tr '\0' ' ' </proc/$$/cmdline 2>/dev/null)" >"$WINE_ENV_LOCK.owner"
}

# The Wine processes that have the lock file open: they outlived the run
# that took it. Other processes that have it open (a run waiting for it, a
# test of a run still going) are left alone.
wine_env_lock_holders() {
    local link pid
    for link in /proc/[0-9]*/fd/*; do
        [ "$(readlink "$link" 2>/dev/null)" = "$WINE_ENV_LOCK" ] || continue
        pid=${link#/proc/}
        pid=${pid%%/*}
        wine_env_is_wine "$pid" && echo "$pid"
    done | sort -u
}

# Whether a process runs Wine's loader or server.
wine_env_is_wine() {
    case "$(readlink "/proc/$1/exe" 2>/dev/null)" in
        /usr/lib/wine/* | */wine | */wine-preloader | */wine64 | */wine64-preloader | */wineserver*) return 0 ;;
    esac
    return 1
}

wine_env_is_ancestor() {
    local pid=$$
    while [ -n "$pid" ] && [ "$pid" -gt 1 ]; do
        [ "$pid" = "$1" ] && return 0
        pid=$(awk '{print $4}' "/proc/$pid/stat" 2>/dev/null || true)
    done
    return 1
}

# Starts Xvfb on a free display and sets display to its number. Runs of
# other checkouts may pick the same display at the same moment: the one
# whose server did not get it (it exits, or the display's lock names another
# server) tries the next free one.
wine_env_start_xvfb() {
    for _ in $(seq 1 10); do
        display=$(wine_env_free_display) || { echo "run: no free X display" >&2; return 1; }
        # Xvfb is started before the prefix is exported, so that it does not
        # carry WINEPREFIX in its environment, and without the lock's
        # descriptor.
        env -u WINEPREFIX -u WINEARCH -u WINEDEBUG setpriv --pdeathsig TERM \
            Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 {WINE_ENV_LOCK_FD}>&- &
        WINE_ENV_XVFB_PID=$!
        for _ in $(seq 1 100); do
            kill -0 "$WINE_ENV_XVFB_PID" 2>/dev/null || break
            if [ -e "/tmp/.X11-unix/X$display" ] &&
                [ "$(tr -dc '0-9' <"/tmp/.X$display-lock" 2>/dev/null)" = "$WINE_ENV_XVFB_PID" ]; then
                return 0
            fi
            sleep 0.05
        done
        wine_env_end "$WINE_ENV_XVFB_PID" TERM
        WINE_ENV_XVFB_PID=""
    done
    echo "run: Xvfb did not start" >&2
    return 1
}

wine_env_start() {
    local build=$1
    local display
    wine_env_lock "$build" || return 1
    trap wine_env_stop EXIT
    trap 'wine_env_interrupted INT' INT
    trap 'wine_env_interrupted TERM' TERM
    trap 'wine_env_interrupted HUP' HUP
    wine_env_start_xvfb || return 1
    export WINEARCH=win32 WINEDEBUG=-all
    export WINEPREFIX="$build/wineprefix"
    export DISPLAY=":$display"

    if [ ! -f "$WINEPREFIX/.stavenor-ready" ]; then
        wine_env_log "making the Wine prefix $WINEPREFIX"
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        # No offer to install Mono or Gecko: nothing here needs them.
        WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 {WINE_ENV_LOCK_FD}>&-
        wineserver -w
        # Without a window manager Wine waits 2 s whenever a top-level window
        # is hidden; unmanaged windows get the same messages without the wait.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 {WINE_ENV_LOCK_FD}>&-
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
    setpriv --pdeathsig TERM wineserver -f -p >/dev/null 2>&1 {WINE_ENV_LOCK_FD}>&- &
    WINE_ENV_SERVER_PID=$!
    printf 'display :%s xvfb %s wineserver %s\n' "$display" "$WINE_ENV_XVFB_PID" "$WINE_ENV_SERVER_PID" \
        >>"$WINE_ENV_LOCK.owner"
    # The guard: should this shell be killed outright, it stops the
    # environment in its place, and holds the lock until it has.
    # shellcheck disable=SC2016 # the guard's own shell expands them
    setpriv --pdeathsig TERM bash -c '. "$1"; shift; wine_env_guard "$@"' guard "$WINE_ENV_SCRIPT" \
        "$WINEPREFIX" "$WINE_ENV_SERVER_PID" "$WINE_ENV_XVFB_PID" "$WINE_ENV_LOCK" "$WINE_ENV_LOCK_FD" \
        </dev/null >/dev/null &
    WINE_ENV_GUARD_PID=$!
    wine cmd /c exit </dev/null >/dev/null 2>&1 {WINE_ENV_LOCK_FD}>&- || true
}

# A command in the environment, waited for in a way that lets an
# interruption through at once rather than when the command ends.
wine_env_run() {
    local status=0
    "$@" <&0 &
    WINE_ENV_CHILD_PID=$!
    wait "$WINE_ENV_CHILD_PID" || status=$?
    WINE_ENV_CHILD_PID=""
    return $status
}

# The guard's life: sleep until SIGTERM (the parent-death signal), then stop
# the environment whose prefix, process ids and lock it was given.
wine_env_guard() {
    export WINEPREFIX=$1
    WINE_ENV_SERVER_PID=$2
    WINE_ENV_XVFB_PID=$3
    WINE_ENV_LOCK=$4
    WINE_ENV_LOCK_FD=$5
    trap 'wine_env_stop; exit 0' TERM
    while :; do sleep 1; done
}

# Ends a process and waits until it has gone (a child is reaped, another
# process is watched), at most 5 s.
wine_env_end() {
    local pid=$1 signal=$2
    kill "-$signal" "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 100); do
        [ -e "/proc/$pid" ] || break
        [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ] && break
        sleep 0.05
    done
    wait "$pid" 2>/dev/null || true
}

wine_env_interrupted() {
    local signal=$1
    wine_env_log "interrupted (SIG$signal): stopping the Wine environment"
    if [ -n "$WINE_ENV_CHILD_PID" ]; then
        kill -TERM "$WINE_ENV_CHILD_PID" 2>/dev/null || true
        wait "$WINE_ENV_CHILD_PID" 2>/dev/null || true
    fi
    wine_env_stop
    trap - "$signal"
    kill -"$signal" $$
}

# The Wine processes of this prefix (its services and any program left
# over), found by their environment and their executable, Wine's loader or
# server: never a shell or a test that merely carries WINEPREFIX.
wine_env_prefix_pids() {
    local dir pid
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        wine_env_is_wine "$pid" || continue
        if { tr '\0' '\n' <"$dir/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
        fi
    done
}

# The wineserver's folder for this prefix, server-DEV-INODE under a wine-*
# folder of the temporary folder (or /tmp/.wine-UID): its lock file stays
# behind when the server has ended.
wine_env_server_dirs() {
    local name
    name=$(printf 'server-%x-%x' "0x$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")") || return 0
    compgen -G "${TMPDIR:-/tmp}/wine-*/$name" || true
    compgen -G "/tmp/.wine-$(id -u)/$name" || true
}

wine_env_stop() {
    local pids dir
    trap - EXIT INT TERM HUP
    if [ -n "$WINE_ENV_GUARD_PID" ]; then
        kill -KILL "$WINE_ENV_GUARD_PID" 2>/dev/null || true
        wait "$WINE_ENV_GUARD_PID" 2>/dev/null || true
        WINE_ENV_GUARD_PID=""
    fi
    if [ -n "$WINE_ENV_SERVER_PID" ]; then
        # The server ends every process of the prefix with SIGKILL (Wine's
        # services do not all end on SIGTERM), then itself; a process it
        # no longer reaches (the server was ended first) is ended here.
        wineserver -k >/dev/null 2>&1 {WINE_ENV_LOCK_FD}>&- || true
        pids=$(wine_env_prefix_pids)
        if [ -n "$pids" ]; then
            # shellcheck disable=SC2086
            kill -KILL $pids 2>/dev/null || true
        fi
        wine_env_end "$WINE_ENV_SERVER_PID" TERM
        for dir in $(wine_env_server_dirs); do
            rm -rf "$dir"
            rmdir "$(dirname "$dir")" 2>/dev/null || true
        done
    fi
    [ -n "$WINE_ENV_XVFB_PID" ] && wine_env_end "$WINE_ENV_XVFB_PID" TERM
    WINE_ENV_SERVER_PID=""
    WINE_ENV_XVFB_PID=""
    if [ -n "$WINE_ENV_LOCK_FD" ]; then
        rm -f "$WINE_ENV_LOCK.owner"
        exec {WINE_ENV_LOCK_FD}>&-
        WINE_ENV_LOCK_FD=""
    fi
    return 0
}
