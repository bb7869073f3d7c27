# Harness for tests that drive the real program on a virtual desktop.
# Source it from bash, then:
#   e2e_start_desktop                      Xvfb on a free display + openbox; exports DISPLAY
#   e2e_start_program [--home DIR] [--log FILE] -- CMD ARGS...
#                                          starts CMD on that desktop; its pid in E2E_PID. With
#                                          --home it runs as in a fresh account: its own HOME, XDG
#                                          folders and runtime folder, so that an instance started
#                                          by hand elsewhere does not refuse it
#   e2e_wait_window REGEX [SECS]           until a visible window's title matches REGEX (extended
#                                          regular expression); its id in E2E_WID
#   e2e_wait_active WID [SECS]             until WID holds the keyboard focus
#   e2e_wait_gone REGEX [SECS]             until no visible window title matches REGEX
#   e2e_wait_exit PID [SECS]               until the process has ended; its status in E2E_STATUS
#   e2e_clipboard_set TEXT                 put TEXT on the clipboard (to tell a new copy from an old one)
#   e2e_wait_clipboard EXPECTED [SECS]     until the clipboard holds EXPECTED
#   e2e_type TEXT / e2e_key KEY...         keyboard input to the focused window
#   e2e_open_main CMD ARGS...              e2e_start_program --home, until the main window is
#                                          active; its id in E2E_MAIN
#   e2e_type_person SURNAME NAME DATE SEX COMUNE PROV
#                                          types one person from the surname field and calculates
#   e2e_expect_result CODE                 from the surname field: the result box must show CODE
#   e2e_screenshot WID FILE [--frame]      PNG of one window once its look has settled; with
#                                          --frame the window manager's frame and title are included
#   e2e_fail MESSAGE                       report, dump the windows and a screenshot, exit 1
# Everything started here is ended when the script exits, however it exits; a watchdog also ends
# it should the script itself be killed.
# E2E_TIMEOUT (seconds, default 60: a loaded machine starts a server slowly) bounds every wait;
# E2E_ARTIFACTS names a folder that receives
# the screenshot of a failure (default: the current folder).

E2E_TIMEOUT=${E2E_TIMEOUT:-60}
E2E_SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/zet-e2e.XXXXXX")
E2E_PIDS=()
E2E_PID=
E2E_WID=
E2E_STATUS=
E2E_WATCHDOG=

e2e_log() { printf '[e2e] %s\n' "$*" >&2; }

_e2e_remember() {
  E2E_PIDS+=("$1")
  printf '%s\n' "$1" >>"$E2E_SCRATCH/pids"
}

e2e_cleanup() {
  set +e
  local i pid
  # Newest first: the program, then the window manager, then the display.
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${E2E_PIDS[i]}
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  E2E_PIDS=()
  if [ -n "$E2E_WATCHDOG" ]; then
    kill "$E2E_WATCHDOG" 2>/dev/null
    wait "$E2E_WATCHDOG" 2>/dev/null
  fi
  rm -rf "$E2E_SCRATCH"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# If the test is killed outright (a CTest timeout), the trap never runs: end its processes anyway.
_e2e_watchdog() {
  local owner=$1 scratch=$2
  while kill -0 "$owner" 2>/dev/null; do sleep 1; done
  [ -f "$scratch/pids" ] && xargs -r kill -9 <"$scratch/pids" 2>/dev/null
  rm -rf "$scratch"
}
_e2e_watchdog "$$" "$E2E_SCRATCH" </dev/null >/dev/null 2>&1 &
E2E_WATCHDOG=$!

# Polls COMMAND every tenth of a second until it succeeds or SECS pass.
e2e_poll() {
  local secs=$1; shift
  local end=$((SECONDS + secs))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}

# A print scheduler of the test's own, everything under `dir` (socket included), so neither the
# system's configuration nor a scheduler already running is touched; CUPS_SERVER points at it.
# Needs root (the scheduler runs its backends as lp). Echoes nothing; fails with cupsd's words.
e2e_start_cups() {
  local dir=$1
  chmod 755 "$dir"  # filters run as the user lp and must reach the spool
  mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log"
  cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
SystemGroup root
FileDevice Yes
CONF
  cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
Browsing No
WebInterface No
LogLevel info
DefaultAuthType None
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  export CUPS_SERVER=$dir/cups.sock
  unset PRINTER LPDEST  # they would override the default queue
  /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
    >"$dir/log/cupsd.out" 2>&1 &
  _e2e_remember $!
  # lpstat -r succeeds whether or not the scheduler answers: its words tell.
  _scheduler_up() { [ "$(lpstat -r 2>&1)" = "scheduler is running" ]; }
  e2e_poll "$E2E_TIMEOUT" _scheduler_up || {
    cat "$dir/log/cupsd.out" >&2
    sed 's/^/[e2e]   /' "$dir/log/error_log" >&2 2>/dev/null
    e2e_fail "cupsd did not start: $(lpstat -r 2>&1)"
  }
}

_e2e_wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

e2e_start_desktop() {
  local fdfile=$E2E_SCRATCH/display
  : >"$fdfile"
  # -displayfd: the server picks a free display itself and writes its number once it accepts
  # clients, so parallel tests on one machine never race for a display.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fdfile" \
    >"$E2E_SCRATCH/xvfb.log" 2>&1 &
  _e2e_remember $!
  if ! e2e_poll "$E2E_TIMEOUT" test -s "$fdfile"; then
    cat "$E2E_SCRATCH/xvfb.log" >&2
    e2e_fail "Xvfb did not start"
  fi
  DISPLAY=":$(head -n1 "$fdfile")"
  export DISPLAY
  mkdir -p "$E2E_SCRATCH/wm-home"
  HOME="$E2E_SCRATCH/wm-home" openbox --sm-disable >"$E2E_SCRATCH/openbox.log" 2>&1 &
  _e2e_remember $!
  if ! e2e_poll "$E2E_TIMEOUT" _e2e_wm_ready; then
    cat "$E2E_SCRATCH/openbox.log" >&2
    e2e_fail "openbox did not start on $DISPLAY"
  fi
  e2e_log "desktop on $DISPLAY"
}

e2e_start_program() {
  local home="" logfile="$E2E_SCRATCH/program.log"
  while [ $# -gt 0 ]; do
    case $1 in
      --home) home=$2; shift 2 ;;
      --log) logfile=$2; shift 2 ;;
      --) shift; break ;;
      *) break ;;
    esac
  done
  [ -n "${DISPLAY:-}" ] || e2e_fail "e2e_start_program before e2e_start_desktop"
  (
    if [ -n "$home" ]; then
      mkdir -p "$home/.runtime"
      chmod 700 "$home/.runtime"
      export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
        XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/.runtime
    fi
    unset QT_QPA_PLATFORM
    exec "$@"
  ) >"$logfile" 2>&1 &
  E2E_PID=$!
  E2E_PROGRAM_LOG=$logfile
  _e2e_remember "$E2E_PID"
}

# Ids of the visible windows whose title matches REGEX.
e2e_find_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    e2e_window_title "$id" | grep -Eq -- "$1" && printf '%s\n' "$id"
  done
  return 0
}

e2e_window_title() { xdotool getwindowname "$1" 2>/dev/null; }

_e2e_window_there() { E2E_WID=$(e2e_find_windows "$_e2e_regex" | head -n1); [ -n "$E2E_WID" ]; }
_e2e_window_gone() { [ -z "$(e2e_find_windows "$_e2e_regex")" ]; }
_e2e_is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$_e2e_wid" ]; }
_e2e_ended() { ! kill -0 "$_e2e_pid" 2>/dev/null; }
_e2e_clip_is() { [ "$(e2e_clipboard)" = "$_e2e_expected" ]; }

e2e_wait_window() {
  local _e2e_regex=$1 secs=${2:-$E2E_TIMEOUT}
  e2e_poll "$secs" _e2e_window_there || e2e_fail "no window titled /$1/ within ${secs}s"
}

e2e_wait_gone() {
  local _e2e_regex=$1 secs=${2:-$E2E_TIMEOUT}
  e2e_poll "$secs" _e2e_window_gone || e2e_fail "window /$1/ still open after ${secs}s"
}

e2e_wait_active() {
  local _e2e_wid=$1 secs=${2:-$E2E_TIMEOUT}
  e2e_poll "$secs" _e2e_is_active && return 0
  # A window manager may not hand the focus to a new window by itself; ask once, then wait again.
  xdotool windowactivate "$_e2e_wid" 2>/dev/null || true
  e2e_poll "$secs" _e2e_is_active || e2e_fail "window $1 never got the focus"
}

e2e_wait_exit() {
  local _e2e_pid=$1 secs=${2:-$E2E_TIMEOUT}
  e2e_poll "$secs" _e2e_ended || e2e_fail "process $1 still running after ${secs}s"
  E2E_STATUS=0
  wait "$1" 2>/dev/null || E2E_STATUS=$?
}

e2e_clipboard() { xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true; }

e2e_clipboard_set() {
  local _e2e_expected=$1
  # xclip stays in the background as the clipboard's owner until another program takes it over.
  printf '%s' "$1" | xclip -i -selection clipboard >/dev/null 2>&1
  e2e_poll "$E2E_TIMEOUT" _e2e_clip_is || e2e_fail "could not set the clipboard"
}

e2e_wait_clipboard() {
  local _e2e_expected=$1 secs=${2:-$E2E_TIMEOUT}
  e2e_poll "$secs" _e2e_clip_is && return 0
  e2e_fail "clipboard holds '$(e2e_clipboard)', expected '$1'"
}

# Starts the program as in a fresh account (CMD ARGS...) and waits until its main window holds
# the keyboard; the window's id in E2E_MAIN.
e2e_open_main() {
  e2e_start_program --home "$E2E_SCRATCH/home" -- "$@"
  e2e_wait_window '^ZET - Codice Fiscale per le persone fisiche$'
  E2E_MAIN=$E2E_WID
  e2e_wait_active "$E2E_MAIN"
}

e2e_type() { xdotool type --delay 25 -- "$1"; }
e2e_key() { xdotool key --delay 40 -- "$@"; }

# From the surname field: types one person with Enter between the fields, as office staff do,
# and presses "Calcola" with one more Enter. Arguments: surname, name, date, sex, comune,
# province (may be empty).
e2e_type_person() {
  local field
  for field in "$@"; do
    [ -n "$field" ] && e2e_type "$field"
    e2e_key Return
  done
  e2e_key Return
}

# From the surname field, where every calculation leaves the focus, Shift+Tab wraps to the
# result box; waits until the clipboard holds what it shows and that is the expected code.
e2e_expect_result() {
  e2e_clipboard_set "-"
  e2e_key shift+Tab ctrl+a ctrl+c
  e2e_wait_clipboard "$1"
}

# The window's rectangle on the screen as WxH+X+Y, with the frame that the window manager drew.
_e2e_framed_geometry() {
  local x y w h l=0 r=0 t=0 b=0 ext
  # xwininfo, not xdotool: xdotool adds the offset inside the frame a second time.
  read -r x y w h < <(xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print x, y, w, h}')
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$ext" ] && IFS=, read -r l r t b <<<"$ext"
  printf '%dx%d+%d+%d\n' $((w + l + r)) $((h + t + b)) $((x - l)) $((y - t))
}

e2e_screenshot() {
  local wid=$1 file=$2 frame=${3:-} prev="$E2E_SCRATCH/shot-prev.rgb" cur="$E2E_SCRATCH/shot.rgb"
  _e2e_grab() {
    if [ "$frame" = --frame ]; then
      import -window root -crop "$(_e2e_framed_geometry "$wid")" +repage "$@"
    else
      import -window "$wid" "$@"
    fi
  }
  # A window may still be painting: grab until two grabs in a row are alike.
  _e2e_grab "rgb:$prev"
  _e2e_settled() {
    _e2e_grab "rgb:$cur" || return 1
    cmp -s "$prev" "$cur" && return 0
    mv "$cur" "$prev"
    return 1
  }
  e2e_poll "$E2E_TIMEOUT" _e2e_settled || e2e_fail "window $wid never stopped changing"
  _e2e_grab "png:$file"
}

e2e_fail() {
  set +e
  local shot dir=${E2E_ARTIFACTS:-$PWD} id
  e2e_log "FAIL: $*"
  if [ -n "${DISPLAY:-}" ] && xprop -root >/dev/null 2>&1; then
    e2e_log "visible windows:"
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      e2e_log "  $id '$(e2e_window_title "$id")'"
    done
    shot="$dir/$(basename "$0" .sh)-failure.png"
    import -window root "$shot" 2>/dev/null && e2e_log "screen saved to $shot"
  fi
  if [ -n "${E2E_PROGRAM_LOG:-}" ] && [ -s "$E2E_PROGRAM_LOG" ]; then
    e2e_log "program output:"
    sed 's/^/[e2e]   /' "$E2E_PROGRAM_LOG" >&2
  fi
  exit 1
}
