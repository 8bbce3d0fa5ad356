#!/bin/bash
# Runs QuorlProject on a virtual display of its own and clicks through its
# buttons: the samples, "Union", "Union" again (which fails with 11), the
# samples, "In", the samples, "Out". After each click it polls the window
# until its picture has changed and settled, and saves it as a PNG. Then it
# sends two client messages that are no close request (WM_DELETE_WINDOW under
# another type than WM_PROTOCOLS, and WM_PROTOCOLS with WM_TAKE_FOCUS) and
# clicks the samples once more, which must still be drawn. It makes the
# window larger (900 x 600) and smaller (600 x 300), clicking the samples
# after each; at the end it closes the window as a window manager does, with
# WM_DELETE_WINDOW, and expects the program to end with 0.
#
#   window-tour.sh [--check] PROGRAM SCREENSHOT-ROOT
#
# The client messages are sent by the helper program that VELM_CLIENT_MESSAGE
# names (by default client_message in the tests folder of PROGRAM's build).
# The screenshots go to SCREENSHOT-ROOT/<time>/, which is printed. --check
# also checks probe pixels of the picture at every step (polled), the status
# strip, a repaint after the window is unmapped and mapped
# again, the layout in each new size (the panel across the top, the status bar
# at the bottom, the paint box over the rest; what the window gained painted,
# no pixel of it black) and the program's end after the close. Before
# the tour it checks what the program says without the font "DejaVu Sans
# Condensed" (it writes with "DejaVu Sans" instead), without both (it ends
# with 1) and on a display of depth 16 (it ends with 1).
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

# How long a step may take before the tour takes it for a hang: a limit
# for a program that never answers, not a verdict on its speed, so it is
# long enough for a machine busy with other work.
patience=120

# Seconds since the epoch with fractions, for the time limits.
now() { date +%s.%N; }
before() { awk -v now="$(now)" -v end="$1" 'BEGIN { exit !(now < end) }'; }
deadline() { awk -v now="$(now)" -v s="$1" 'BEGIN { printf "%.3f", now + s }'; }

# The display: Xvfb picks a free number and writes it to the descriptor.
# -noreset: a server resets when its last client leaves and may refuse the
# next one meanwhile.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
end=$(deadline "$patience")
while [[ ! -s $work/display ]]; do
  before "$end" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.05
done
export DISPLAY=":$(head -n 1 "$work/display")"

# Starts a second Xvfb of the screen given and writes its display number to
# $work/display-$1, its process id to $work/xvfb-$1.
start_xvfb() {
  local name=$1 screen=$2 end
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display-$name" 2>"$work/xvfb-$name.log" &
  echo $! >"$work/xvfb-$name"
  end=$(deadline "$patience")
  while [[ ! -s $work/display-$name ]]; do
    before "$end" || fail "Xvfb did not start: $(cat "$work/xvfb-$name.log")"
    sleep 0.05
  done
}

# Runs the program for SECONDS at most with the environment given (NAME=VALUE
# words up to --), expecting it to end with STATUS (124: it was still running)
# and to say each text given after -- on stderr:
#   expect_run WHAT SECONDS STATUS NAME=VALUE... -- TEXT...
expect_run() {
  local what=$1 seconds=$2 want=$3 status=0 text
  shift 3
  local -a environment=()
  while [[ $1 != -- ]]; do
    environment+=("$1")
    shift
  done
  shift
  timeout "$seconds" env "${environment[@]}" "$program" 2>"$work/run.txt" >/dev/null || status=$?
  [[ $status -eq $want ]] || fail "$what: QuorlProject ended with $status, not $want: $(cat "$work/run.txt")"
  for text in "$@"; do
    grep -qF -- "$text" "$work/run.txt" || fail "$what: QuorlProject did not say \"$text\": $(cat "$work/run.txt")"
  done
}

# A fontconfig configuration that leaves out the font files named by a glob.
without_fonts() {
  cat >"$work/$1.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><glob>$2</glob></rejectfont></selectfont>
</fontconfig>
CONF
  echo "FONTCONFIG_FILE=$work/$1.conf"
}

if $check; then
  # Without "DejaVu Sans Condensed" it writes with "DejaVu Sans" and says so
  # (at start: it still runs 15 s later); without both it ends.
  expect_run "without the condensed font" 15 124 "$(without_fonts no-condensed '*/DejaVuSansCondensed*')" -- \
    'the font "DejaVu Sans Condensed" is not installed (Debian package fonts-dejavu-extra)' 'writing with "DejaVu Sans"'
  expect_run "without the fonts" "$patience" 1 "$(without_fonts no-sans '*/DejaVuSans*')" -- \
    '"DejaVu Sans Condensed" (Debian package fonts-dejavu-extra)' '"DejaVu Sans" (fonts-dejavu-core)' \
    "apt-get install fonts-dejavu-extra"
  start_xvfb shallow 640x480x16
  expect_run "on a display of depth 16" "$patience" 1 "DISPLAY=:$(head -n 1 "$work/display-shallow")" -- \
    "24-bit TrueColor" "depth 24"
  kill "$(cat "$work/xvfb-shallow")"
fi

"$program" &
program_pid=$!

window=$(timeout "$patience" xdotool search --sync --name '^QuorlForm$' | head -n 1) || fail "no window \"QuorlForm\" appeared"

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

# The client height the window has now (the status strip lies at its bottom).
height=403

# The darkest grey (0 to 255) of a part of the picture: width height x y.
darkest() {
  convert "xwd:$1" -crop "$2x$3+$4+$5" +repage -colorspace Gray -format '%[fx:int(255*minima+0.5)]' info:
}

# Whether the status strip's left part holds text (a pixel darker than its face).
status_has_text() { [[ $(darkest "$1" 200 15 2 $((height - 17))) -lt 200 ]]; }

step=0
last=""
# Waits until the picture differs from the last step's and two captures in a
# row agree, then saves it as NAME.png and prints its path.
settle() {
  local name=$1 previous="$work/previous.xwd" current="$work/current.xwd" end
  end=$(deadline "$patience")
  rm -f "$previous" "$current"
  until capture "$current" && { [[ -z $last ]] || ! cmp -s "$current" "$last"; } &&
      [[ -f $previous ]] && cmp -s "$current" "$previous"; do
    kill -0 "$program_pid" 2>/dev/null || fail "QuorlProject ended before step \"$name\""
    before "$end" || fail "the window did not change and settle within $patience s at step \"$name\""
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
# white, F face colour) and the status strip holds text or not.
expect() {
  local row=$1 text=$2 want end shot="$work/expect.xwd"
  want=$(expected_pixels "$row")
  end=$(deadline "$patience")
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
  end=$(deadline "$patience")
  until capture "$shot" && [[ $(pixels "$shot" 385 200) == "${colour[F]}" ]]; do
    before "$end" || fail "the window was not painted within $patience s"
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

# The window in a new size, as a user drags its corner: WIDTH HEIGHT NAME
# BOX, BOX the colour (F or W) that the paint box's lower right corner then
# shows. The picture stays at the top left; --check holds the layout to the
# size: the panel's lower and right edges in its shadow colour, the status
# bar's face at the bottom, the paint box right above it, and no black pixel
# in the area the window gained. Where the paint box gained area (BOX F),
# the samples are drawn again, over the whole paint box.
resize() {
  local width=$1 new_height=$2 name=$3 box=$4 old_height=$height
  xdotool windowsize --sync "$window" "$width" "$new_height"
  height=$new_height
  settle "$name"
  if $check; then
    layout "$width" "$box"
    if ((width > 770)) && [[ $(darkest "$last" $((width - 770)) "$height" 770 0) -lt 10 ]]; then
      fail "$png: black pixels right of the first 770 columns"
    fi
    if ((height > old_height)) && [[ $(darkest "$last" 770 $((height - 19 - old_height)) 0 "$old_height") -lt 10 ]]; then
      fail "$png: black pixels in the paint box below row $old_height"
    fi
  fi
  [[ $box == F ]] || return 0
  click 68 19
  settle "$name-samples"
  if $check; then
    layout "$width" W
    expect "L L L L W W" yes
  fi
}

# Polls the window until the layout for its width shows (the paint box's
# lower right corner in the colour given: F or W).
layout() {
  local width=$1 box=$2 want got end shot="$work/layout.xwd"
  want="160,160,160 160,160,160 ${colour[F]} ${colour[F]} ${colour[$box]}"
  end=$(deadline "$patience")
  while before "$end"; do
    if capture "$shot"; then
      got=$(pixels "$shot" $((width - 10)) 40 $((width - 1)) 20 $((width - 10)) $((height - 10)) $((width - 1)) \
        $((height - 19)) $((width - 1)) $((height - 20)))
      [[ $got == "$want" ]] && return 0
    fi
    sleep 0.1
  done
  fail "$png: the layout of width $width and height $height shows $got, not $want"
}

resize 900 600 larger F
resize 600 300 smaller W

send WM_PROTOCOLS WM_DELETE_WINDOW
end=$(deadline "$patience")
while kill -0 "$program_pid" 2>/dev/null; do
  before "$end" || fail "QuorlProject still runs $patience s after WM_DELETE_WINDOW"
  sleep 0.05
done
status=0
wait "$program_pid" || status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "QuorlProject ended with $status"
echo "$shots"
