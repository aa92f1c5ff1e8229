#!/usr/bin/env bash
# The program among other programs on the X display this runs on (started by xvfb-run), under a
# small window manager:
#   x_display_desktop.sh PROGRAM DRAG_SOURCE SONG SECOND THIRD DROP1 DROP2
# Starts PROGRAM with SONG; starts it again with SECOND and prints "second|STATUS|MILLISECONDS"
# (how the second start ended and how long it took) and "title|TITLE" once the running program
# shows SECOND; drags DROP1 and DROP2 from DRAG_SOURCE onto the main window and prints what the
# source saw ("dropped|copy") and "dropped title|TITLE" once the main window shows DROP2; starts
# PROGRAM --new-instance with THIRD and prints "beside|yes" when a program of its own shows it;
# then closes every program and prints "ended". The programs' standard error goes to
# $FRETWISE_STDERR.
set -u
unset QT_QPA_PLATFORM
program=$1
drag_source=$2
song=$3
second=$4
third=$5
drop1=$6
drop2=$7

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null' EXIT
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# The first window of process $1 whose title matches $2, waiting up to $3 tenths of a second.
window_of() {
  for _ in $(seq "${3:-100}"); do
    local id
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
}

"$program" "$song" 2>>"$FRETWISE_STDERR" &
first=$!
main=$(window_of "$first" '^Fretwise Version' 300)
[ -n "$main" ] || { echo "no main window"; kill "$first"; exit 1; }
sleep 0.5

# A second start: it hands its song over and ends.
begin=$(date +%s%N)
timeout 20 "$program" "$second" 2>>"$FRETWISE_STDERR"
status=$?
echo "second|$status|$((($(date +%s%N) - begin) / 1000000))"
shown=$(window_of "$first" "$(basename "$second")" 100)
[ -n "$shown" ] && echo "title|$(xdotool getwindowname "$shown")"
sleep 0.5

# Two files dragged from another program and dropped on the song in the main window.
"$drag_source" "$drop1" "$drop2" >"$FRETWISE_DRAG_LOG" 2>>"$FRETWISE_STDERR" &
source_pid=$!
source=$(window_of "$source_pid" '^Drag Source$' 100)
if [ -n "$source" ]; then
  read -r mx my mw mh < <(xwininfo -id "$main" |
    awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
  read -r sx sy sw sh < <(xwininfo -id "$source" |
    awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
  xdotool windowactivate --sync "$source" >/dev/null 2>&1
  xdotool mousemove --sync $((sx + sw / 2)) $((sy + sh / 2))
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  # The pointer travels to the middle of the song, as a hand moves it.
  tx=$((mx + mw / 2)); ty=$((my + mh / 2))
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --sync $((sx + sw / 2 + (tx - sx - sw / 2) * step / 10)) $((sy + sh / 2 + (ty - sy - sh / 2) * step / 10))
    sleep 0.1
  done
  # A few small moves over the target, which answers each position the drag reports.
  for wiggle in 4 -4 4 0; do
    xdotool mousemove --sync $((tx + wiggle)) $((ty + wiggle))
    sleep 0.2
  done
  sleep 0.5
  xdotool mouseup 1
  for _ in $(seq 50); do
    kill -0 "$source_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$source_pid" 2>/dev/null
  cat "$FRETWISE_DRAG_LOG"
  # The last song opened is the active one, whose name the title shows.
  shown=$(window_of "$first" "$(basename "$drop2")" 50)
  [ -n "$shown" ] && echo "dropped title|$(xdotool getwindowname "$shown")"
else
  echo "no drag source"
fi

if [ "${FRETWISE_SCREENSHOT:-}" ]; then
  import -window root "$FRETWISE_SCREENSHOT" 2>/dev/null
fi

# A program of its own beside the running one.
"$program" --new-instance "$third" 2>>"$FRETWISE_STDERR" &
beside_pid=$!
beside=$(window_of "$beside_pid" "$(basename "$third")" 300)
if [ -n "$beside" ]; then
  echo "beside|yes"
  wmctrl -i -c "$beside"
fi
for _ in $(seq 50); do
  kill -0 "$beside_pid" 2>/dev/null || break
  sleep 0.1
done
kill -9 "$beside_pid" 2>/dev/null

# The window manager closes the main window; the songs are unchanged, so nothing is asked.
main=$(window_of "$first" '^Fretwise Version' 50)
wmctrl -i -c "$main"
for _ in $(seq 50); do
  kill -0 "$first" 2>/dev/null || { wait "$first"; echo "ended"; exit 0; }
  sleep 0.1
done
echo "running"
kill -9 "$first"
