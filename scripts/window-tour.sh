#!/bin/bash
# Runs QuorlProject on a virtual display of its own and clicks through its
# buttons: the samples, "Union", "Union" again (which fails with 11), the
# samples, "In", the samples, "Out". After each click it polls the window
# until its picture has changed and settled, and saves it as a PNG. Then it
# sends two client messages that are no close request (WM_DELETE_WINDOW under
# another type than WM_PROTOCOLS, and WM_PROTOCOLS with WM_TAKE_FOCUS) and
# clicks the samples once more, which must still be drawn; at the end it
# closes the window as a window manager does, with WM_DELETE_WINDOW, and
# expects the program to end with 0.
#
#   window-tour.sh [--check] PROGRAM SCREENSHOT-ROOT
#
# The client messages are sent by the helper program that VELM_CLIENT_MESSAGE
# names (by default client_message in the tests folder of PROGRAM's build).
# The screenshots go to SCREENSHOT-ROOT/<time>/, which is printed. --check
# also checks probe pixels of the picture at every step (polled, 20 s at
# most), the status strip, a repaint after the window is unmapped and mapped
# again, and the program's end within 5 s of the close.
set -euo pipefail

check=false
if [[ ${1:-} == --check ]]; then
  check=true
  shift
fi
if [[ $# -ne 2 ]]; then
  echo "usage: $0 [--check] PROGRAM SCREENSHOT-ROOT" >&2
  exit 2
fi
program=$1
client_message=${VELM_CLIENT_MESSAGE:-$(dirname "$program")/../tests/client_message}
[[ -x $client_message ]] || {
  echo "$0: no client message helper at $client_message" >&2
  exit 2
}
shots="$2/$(date +%Y%m%d-%H%M%S)-$$"
mkdir -p "$shots"
work=$(mktemp -d)
xvfb_pid=""
program_pid=""

cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "window tour: $*" >&2
  exit 1
}

# Seconds since the epoch with fractions, for the time limits.
now() { date +%s.%N; }
before() { awk -v now="$(now)" -v end="$1" 'BEGIN { exit !(now < end) }'; }
deadline() { awk -v now="$(now)" -v s="$1" 'BEGIN { printf "%.3f", now + s }'; }

# The display: Xvfb picks a free number and writes it to the descriptor.
# -noreset: a server resets when its last client leaves and may refuse the
# next one meanwhile.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
end=$(deadline 10)
while [[ ! -s $work/display ]]; do
  before "$end" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.05
done
export DISPLAY=":$(head -n 1 "$work/display")"

"$program" &
program_pid=$!

window=$(timeout 10 xdotool search --sync --name '^QuorlForm$' | head -n 1) || fail "no window \"QuorlForm\" appeared"

# Saves the window's picture to $1 (xwd format); false while it cannot.
capture() { xwd -silent -id "$window" -out "$1" 2>/dev/null; }

# "r,g,b" of each pixel named by the x y pairs given, separated by blanks.
pixels() {
  local file=$1 format="" x y
  shift
  while [[ $# -gt 0 ]]; do
    x=$1 y=$2
    shift 2
    format+="%[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)] "
  done
  convert "xwd:$file" -format "${format% }" info:
}

# Probes (window pixels) of the overlay table: A∩B, A only, A in a hole of B,
# B only, a hole of each, outside.
probes=(85 226 83 305 114 148 206 73 122 169 255 316)
declare -A colour=([L]=0,255,0 [W]=255,255,255 [F]=240,240,240)
expected_pixels() {
  local letter out=""
  for letter in $1; do out+="${colour[$letter]} "; done
  echo "${out% }"
}

# Whether the status strip's left part holds text (a pixel darker than its face).
status_has_text() {
  local darkest
  darkest=$(convert "xwd:$1" -crop 200x15+2+386 +repage -colorspace Gray -format '%[fx:int(255*minima+0.5)]' info:)
  [[ $darkest -lt 200 ]]
}

step=0
last=""
# Waits until the picture differs from the last step's and two captures in a
# row agree, then saves it as NAME.png and prints its path.
settle() {
  local name=$1 previous="$work/previous.xwd" current="$work/current.xwd" end
  end=$(deadline 20)
  rm -f "$previous" "$current"
  until capture "$current" && { [[ -z $last ]] || ! cmp -s "$current" "$last"; } &&
      [[ -f $previous ]] && cmp -s "$current" "$previous"; do
    kill -0 "$program_pid" 2>/dev/null || fail "QuorlProject ended before step \"$name\""
    before "$end" || fail "the window did not change and settle within 20 s at step \"$name\""
    [[ -f $current ]] && cp "$current" "$previous"
    sleep 0.1
  done
  step=$((step + 1))
  png=$(printf '%s/%02d-%s.png' "$shots" "$step" "$name")
  convert "xwd:$current" "$png"
  last="$work/step-$step.xwd"
  cp "$current" "$last"
}

# Polls the window until the probes show the row given (letters L lime, W
# white, F face colour) and the status strip holds text or not, 20 s at most.
expect() {
  local row=$1 text=$2 want end shot="$work/expect.xwd"
  want=$(expected_pixels "$row")
  end=$(deadline 20)
  while before "$end"; do
    if capture "$shot" && [[ $(pixels "$shot" "${probes[@]}") == "$want" ]]; then
      if [[ $text == yes ]] && status_has_text "$shot"; then return 0; fi
      if [[ $text == no ]] && ! status_has_text "$shot"; then return 0; fi
    fi
    sleep 0.1
  done
  capture "$shot" && convert "xwd:$shot" "$png.failed.png" || true
  fail "$png: expected probes $row (status text: $text), the window shows $(pixels "$shot" "${probes[@]}" 2>/dev/null)"
}

# Waits until the program has painted its window: the paint box in the face colour.
painted() {
  local end shot="$work/painted.xwd"
  end=$(deadline 20)
  until capture "$shot" && [[ $(pixels "$shot" 385 200) == "${colour[F]}" ]]; do
    before "$end" || fail "the window was not painted within 20 s"
    sleep 0.1
  done
}

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# Sends a client message to the window: message type, first data word (atom names).
send() { "$client_message" "$window" "$1" "$2" || fail "cannot send $1 $2 to the window"; }

# name, button centre (none for the start), probe row, status text
tour=(
  "start - F F F F F F no"
  "samples 68,19 L L L L W W no"
  "union 208,19 L L L L W W no"
  "union-again 208,19 L L L L W W yes"
  "samples 68,19 L L L L W W yes"
  "in 280,19 L W W W W W yes"
  "samples 68,19 L L L L W W yes"
  "out 356,19 W L L W W W yes"
)
painted
for entry in "${tour[@]}"; do
  read -r name button row_and_text <<<"$entry"
  [[ $button != - ]] && click "${button%,*}" "${button#*,}"
  settle "$name"
  if $check; then
    expect "${row_and_text% *}" "${row_and_text##* }"
    if [[ $name == union ]]; then
      # X keeps no window contents: mapping the window again must repaint it.
      xdotool windowunmap --sync "$window"
      xdotool windowmap --sync "$window"
      expect "${row_and_text% *}" "${row_and_text##* }"
    fi
  fi
done

# Client messages that are no close request leave the window answering clicks.
send WM_NAME WM_DELETE_WINDOW
send WM_PROTOCOLS WM_TAKE_FOCUS
click 68 19
settle samples-after-messages
if $check; then expect "L L L L W W" yes; fi

send WM_PROTOCOLS WM_DELETE_WINDOW
end=$(deadline 5)
while kill -0 "$program_pid" 2>/dev/null; do
  before "$end" || fail "QuorlProject still runs 5 s after WM_DELETE_WINDOW"
  sleep 0.05
done
status=0
wait "$program_pid" || status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "QuorlProject ended with $status"
echo "$shots"
