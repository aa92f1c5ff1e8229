#!/usr/bin/env bash
# One start of the real program on the X display this runs on (started by xvfb-run), under a
# small window manager, while its splash window does the start's online work:
#   splash_display_session.sh PROGRAM boxes|click
# "boxes" answers every message box the start shows with Enter (the default button: OK, or Yes
# to the update question) and prints, for each, "box|N|STACKED|FOCUSED": STACKED is "above" or
# "below" the splash window as the window manager stacks them ("no-splash" once the splash has
# gone), FOCUSED "focused" when the box has the focus, else "no". "click" clicks on the
# splash window a second after it shows and prints "clicked". Both then print "main|SECONDS" once
# the main window shows (SECONDS since the splash showed), close it through the window manager and
# print "ended" or, when the program is still running seconds later, "running" (and end it).
# The program's standard error goes to $FRETWISE_STDERR; with $FRETWISE_SCREENSHOT (a path
# without ".png") each box is photographed as PATH-N.png.
set -u
unset QT_QPA_PLATFORM
program=$1
mode=$2

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null' EXIT
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

"$program" 2>"$FRETWISE_STDERR" &
pid=$!

# The program's shown window whose title matches the pattern, or nothing. (xdotool's own --name
# and --pid together match either, not both.)
shown() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [[ "$(xdotool getwindowname "$id" 2>/dev/null)" =~ $1 ]] && { echo "$id"; return; }
  done
}

# The managed windows from bottom to top, as decimal ids.
stacking() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g' | xargs -n1 printf '%d\n' 2>/dev/null
}

active() {
  xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //' | xargs printf '%d\n' 2>/dev/null
}

splash=""
for _ in $(seq 200); do
  splash=$(shown '^Fretwise$')
  [ -n "$splash" ] && break
  sleep 0.05
done
[ -n "$splash" ] || { echo "no splash window"; kill "$pid"; exit 1; }
started=$(date +%s.%N)
seconds() { awk -v now="$(date +%s.%N)" -v then="$started" 'BEGIN { printf "%.2f", now - then }'; }

if [ "$mode" = click ]; then
  sleep 1
  xdotool mousemove --window "$splash" 60 60 click 1
  echo "clicked"
fi

boxes=0
main=""
# At most about a minute of start.
for _ in $(seq 600); do
  main=$(shown '^Fretwise Version')
  [ -n "$main" ] && break
  box=$(shown '^Fretwise III$')
  if [ -n "$box" ]; then
    # The box as the window manager has it once it has mapped and focused it.
    sleep 0.5
    boxes=$((boxes + 1))
    order=$(stacking)
    boxAt=$(echo "$order" | grep -nx "$box" | cut -d: -f1)
    splashAt=$(echo "$order" | grep -nx "$splash" | cut -d: -f1)
    # A box after the splash has gone is no box of the splash's.
    above=no-splash
    [ -n "$splashAt" ] && above=below
    [ -n "$boxAt" ] && [ -n "$splashAt" ] && [ "$boxAt" -gt "$splashAt" ] && above=above
    focused=no
    [ "$(active)" = "$box" ] && focused=focused
    echo "box|$boxes|$above|$focused"
    if [ "${FRETWISE_SCREENSHOT:-}" ]; then
      import -window root "$FRETWISE_SCREENSHOT-$boxes.png" 2>/dev/null
    fi
    # Enter goes to whichever window has the focus, as a user's would.
    xdotool key Return
    for _ in $(seq 50); do
      [ "$(shown '^Fretwise III$')" = "$box" ] || break
      sleep 0.1
    done
  fi
  sleep 0.1
done
[ -n "$main" ] || { echo "no main window"; kill "$pid"; exit 1; }
echo "main|$(seconds)"

wmctrl -i -c "$main"
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "ended"; exit 0; }
  sleep 0.1
done
echo "running"
kill -9 "$pid"
