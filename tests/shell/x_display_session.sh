#!/usr/bin/env bash
# One session of the real program on the X display this runs on (started by xvfb-run), under a
# small window manager, as a user would have it:
#   x_display_session.sh PROGRAM SONG show|keep
# "show" shows every tool window from the keyboard, changes the song with Ctrl+T and focuses the
# key window; "keep" leaves the windows as the program restored them and prints "active|TITLE",
# the window that has the focus once they are all up. Then the session prints one line per window
# shown, "window|TITLE|X Y WIDTH HEIGHT" (its frame on the screen), ends the program ("show" by
# File > Exit from the keyboard, answering No to saving the song; "keep" by having the window
# manager close the main window) and prints "ended" or, when the program is still running
# seconds later, "running" (and ends it). The program's standard error goes to $FRETWISE_STDERR.
set -u
# The program shows its windows on this display, whatever platform the tests run on otherwise.
unset QT_QPA_PLATFORM
program=$1
song=$2
mode=$3

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null' EXIT
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

"$program" "$song" 2>"$FRETWISE_STDERR" &
pid=$!

# The window with this title once it is shown; empty after about five seconds without it (or
# as many tenths of a second as the second argument says).
window() {
  for _ in $(seq "${2:-50}"); do
    local id
    id=$(xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
}

main=$(window '^Fretwise Version' 300)
[ -n "$main" ] || { echo "no main window"; kill "$pid"; exit 1; }
sleep 0.5

# Keys for the main window, which has the focus again first; each key after the program has
# taken the one before (a menu opened by Alt+letter may take a moment on a busy machine).
keys() {
  xdotool windowactivate --sync "$main" >/dev/null 2>&1
  for key in "$@"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.4
  done
}

if [ "$mode" = show ]; then
  keys ctrl+w
  keys ctrl+k
  keys alt+v a
  keys alt+v d
  keys alt+v m
  keys ctrl+i
  keys ctrl+t
  for title in 'Chords Used' 'Set Transposition Key' 'Audio Control Panel' 'Guitar Chord Diagram' \
    'Select MIDI Device' 'Search Internet'; do
    [ -n "$(window "$title")" ] || echo "not shown|$title"
  done
  key=$(window 'Set Transposition Key')
  [ -n "$key" ] && xdotool windowactivate --sync "$key" >/dev/null 2>&1
else
  # The restored tool windows, once they are all up, have left the focus with the song.
  for title in 'Chords Used' 'Set Transposition Key' 'Audio Control Panel' 'Guitar Chord Diagram' \
    'Select MIDI Device' 'Search Internet'; do
    window "$title" >/dev/null
  done
  sleep 0.5
  echo "active|$(xdotool getactivewindow getwindowname 2>/dev/null)"
fi
sleep 0.5
# The main window again, now that every window is up: the first search, made while the restored
# tool windows were being shown, has been seen to answer with one of them.
main=$(window '^Fretwise Version')
[ -n "$main" ] || { echo "no main window"; kill "$pid"; exit 1; }

for id in $(xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
  read -r x y w h < <(xwininfo -id "$id" |
    awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
  read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo "window|$(xdotool getwindowname "$id")|$((x - ${left:-0})) $((y - ${top:-0})) \
$((w + ${left:-0} + ${right:-0})) $((h + ${top:-0} + ${bottom:-0}))"
done

if [ "${FRETWISE_SCREENSHOT:-}" ]; then
  import -window root "$FRETWISE_SCREENSHOT" 2>/dev/null
fi

if [ "$mode" = show ]; then
  # File > Exit, then No to the question to save the song, in a box captioned with the program's
  # title.
  keys alt+f x
  for _ in $(seq 30); do
    kill -0 "$pid" 2>/dev/null || break
    box=$(xdotool search --onlyvisible --pid "$pid" --name '^Fretwise III$' 2>/dev/null | head -1)
    if [ -n "$box" ]; then
      xdotool windowactivate --sync "$box" >/dev/null 2>&1
      xdotool key n
      break
    fi
    sleep 0.1
  done
else
  # The window manager closes the main window, as its close box does; the song is unchanged, so
  # nothing is asked.
  wmctrl -i -c "$main"
fi
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "ended"; exit 0; }
  sleep 0.1
done
echo "running"
if [ "${FRETWISE_SCREENSHOT:-}" ]; then
  import -window root "${FRETWISE_SCREENSHOT%.png}-running.png" 2>/dev/null
fi
kill -9 "$pid"
