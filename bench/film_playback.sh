#!/usr/bin/env bash
# Film playback through the AVI player control (film_play_host), on films ffmpeg makes here:
#   1. CPU (user + sys of the whole process) per second of a 640x480 25 fps MJPEG film with PCM
#      sound, against ffmpeg decoding the same film in real time; alternating rounds, medians. The
#      player as a page has it by default (transparent, keyed over the page) and opaque.
#   2. How late frames reach the window over 10 s while the UI thread spins 8 ms of every 15.
#   3. Silence inserted into 60 s of sound played on SDL's disk driver, at real-time pace.
#   4. The resident set while a 10-minute film is read frame by frame with its sound.
# Usage: bench/film_playback.sh BUILD_DIR. Environment: ROUNDS (default 3); SDL_AUDIODRIVER for
# 1 and 2 (default disk, into /dev/null).
set -euo pipefail
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
ROUNDS=${ROUNDS:-3}
HOST=$BUILD/bench/film_play_host
cmake --build "$BUILD" --target film_play_host >/dev/null
command -v ffmpeg >/dev/null || { echo "needs ffmpeg" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk}
[ "$SDL_AUDIODRIVER" = disk ] && export SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-/dev/null}
unset SDL_DISKAUDIODELAY  # the disk driver then writes as fast as a sound card plays

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

ffmpeg_quiet() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
# A track with no silent sample, so that any silence in what is played was inserted.
TONE="aevalsrc=exprs='0.3+0.2*sin(2*PI*440*t)|-0.3-0.2*sin(2*PI*330*t)':sample_rate=44100"
CPU_FILM=$TMP/vga.avi LONG_FILM=$TMP/minute.avi TEN_FILM=$TMP/ten.avi
ffmpeg_quiet -f lavfi -i "testsrc2=size=640x480:rate=25:duration=20" -f lavfi -i "$TONE:duration=20" \
  -c:v mjpeg -q:v 4 -c:a pcm_s16le "$CPU_FILM"
ffmpeg_quiet -f lavfi -i "testsrc2=size=320x240:rate=25:duration=60" -f lavfi -i "$TONE:duration=60" \
  -c:v mjpeg -q:v 5 -c:a pcm_s16le "$LONG_FILM"
ffmpeg_quiet -f lavfi -i "testsrc2=size=160x120:rate=25:duration=600" \
  -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=600" -c:v mjpeg -q:v 8 -c:a pcm_s16le "$TEN_FILM"

field() {  # name line -> value of name=value
  tr ' ' '\n' <<<"$2" | sed -n "s/^$1=//p"
}

# User + sys seconds of the whole process; its output lines in $TMP/out. A run that fails, or
# takes far longer than the film, stops the script.
cpu_of() {
  local times
  times=$( { TIMEFORMAT='%3U %3S'; time timeout 120 "$@" >"$TMP/out" 2>"$TMP/err"; } 2>&1 ) \
    || { echo "run failed: $* $(tail -n 3 "$TMP/err")" >&2; exit 1; }
  awk '{ printf "%.3f\n", $1 + $2 }' <<<"$times"
}

median() {  # program column
  awk -v p="$1" -v c="$2" '$1 == p { print $c }' "$TMP/results" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

SECONDS_PLAYED=20
echo "1. CPU per second of film: 640x480 25 fps MJPEG, 44.1 kHz stereo PCM, ${SECONDS_PLAYED} s," \
  "sound on $SDL_AUDIODRIVER"
echo "player: the control as a page has it (Transparent, keyed over the page); opaque: Transparent off"
printf "%-6s %-10s %9s %14s %7s %8s %10s\n" round program "cpu (s)" "cpu/s (ms/s)" shown dropped "p99 late"
: >"$TMP/results"
for round in $(seq "$ROUNDS"); do
  for program in player opaque ffmpeg ffmpeg+rgb; do
    if [ "${program#ffmpeg}" = "$program" ]; then
      mode=; [ "$program" = opaque ] && mode=opaque
      cpu=$(cpu_of "$HOST" play "$CPU_FILM" "$SECONDS_PLAYED" ${mode:+"$mode"})
      line=$(tail -n 1 "$TMP/out")
      shown=$(field shown "$line") dropped=$(field dropped "$line") p99=$(field late_p99_ms "$line")ms
    else
      # ffmpeg+rgb also turns each frame into the 32-bit picture any player must draw.
      convert=(); [ "$program" = ffmpeg+rgb ] && convert=(-pix_fmt bgra)
      cpu=$(cpu_of ffmpeg -nostdin -hide_banner -loglevel error -re -i "$CPU_FILM" "${convert[@]}" -f null -)
      shown=- dropped=- p99=-
    fi
    per=$(awk -v c="$cpu" -v s="$SECONDS_PLAYED" 'BEGIN { printf "%.1f", c * 1000 / s }')
    printf "%-6s %-10s %9s %14s %7s %8s %10s\n" "$round" "$program" "$cpu" "$per" "$shown" "$dropped" "$p99"
    echo "$program $per" >>"$TMP/results"
  done
done
player=$(median player 2) opaque=$(median opaque 2) reference=$(median ffmpeg 2) rgb=$(median ffmpeg+rgb 2)
printf "median player %.1f ms/s, opaque %.1f ms/s, ffmpeg -re %.1f ms/s, ffmpeg -re to bgra %.1f ms/s\n" \
  "$player" "$opaque" "$reference" "$rgb"
awk -v p="$player" -v o="$opaque" -v r="$reference" -v g="$rgb" 'BEGIN {
  printf "ratio player/ffmpeg: %.2f (goal <= 1.30: %s); opaque/ffmpeg: %.2f (goal <= 1.30: %s)\n",
    p / r, p / r <= 1.30 ? "met" : "MISSED", o / r, o / r <= 1.30 ? "met" : "MISSED"
  printf "against ffmpeg decoding to bgra: player %.2f, opaque %.2f\n", p / g, o / g }'

echo
timing() {  # load, goal (ms, empty: none)
  timeout 60 "$HOST" play "$CPU_FILM" 10 "$1" >"$TMP/out" 2>"$TMP/err" \
    || { echo "timing run failed: $(tail -n 3 "$TMP/err")" >&2; exit 1; }
  line=$(tail -n 1 "$TMP/out")
  echo "frames due $(field frames_due "$line"), shown $(field shown "$line"), dropped $(field dropped "$line")"
  awk -v a="$(field late_p50_ms "$line")" -v b="$(field late_p99_ms "$line")" -v c="$(field late_max_ms "$line")" \
      -v goal="$2" 'BEGIN {
    printf "|shown - due|: p50 %.2f ms, p99 %.2f ms", a, b
    if (goal != "") printf " (goal < %s: %s)", goal, b < goal + 0 ? "met" : "MISSED"
    printf ", max %.2f ms\n", c }'
}
echo "2. Frame timing: 10 s at 25 fps, the UI thread never idle, running 2 ms jobs back to back"
timing busy 4
echo "   the same with the UI thread spinning 8 ms of every 15 (lateness follows the longest UI job)"
timing longjobs ""

echo
echo "3. Sound over 60 s on SDL's disk driver (real-time pace), 44.1 kHz stereo 16-bit PCM"
PLAYED=$TMP/played.raw EXPECTED=$TMP/expected.raw
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$PLAYED timeout 120 "$HOST" play "$LONG_FILM" 60 >"$TMP/out" 2>"$TMP/err" \
  || { echo "sound run failed: $(tail -n 3 "$TMP/err")" >&2; exit 1; }
# The track as ffmpeg's own reader gives it.
ffmpeg_quiet -i "$LONG_FILM" -map 0:a:0 -c:a pcm_s16le -f s16le "$EXPECTED"
line=$("$HOST" gaps "$PLAYED" "$EXPECTED" 4) || true
[ -n "$line" ] || { echo "nothing was played" >&2; exit 1; }
gaps=$(field gaps "$line")
echo "track $(field track_samples "$line") samples: heard $(field heard "$line") in order," \
  "not played at the end $(field unplayed "$line"), wrong $(field wrong "$line"), extra $(field extra "$line")"
echo "inserted silences: $gaps ($(field gap_samples "$line") samples) (goal 0: $([ "$gaps" = 0 ] && echo met || echo MISSED))"

echo
echo "4. Resident set reading a 10-minute film (160x120 25 fps MJPEG, 22.05 kHz PCM) frame by frame"
line=$(timeout 600 "$HOST" read "$TEN_FILM" 2>"$TMP/err") || { echo "read failed: $(tail -n 3 "$TMP/err")" >&2; exit 1; }
growth=$(field growth_kb "$line")
echo "frames $(field frames "$line"), sound samples $(field sound_samples "$line")"
echo "RSS after the first minute $(field rss_first_minute_kb "$line") KB, at the end $(field rss_end_kb "$line") KB," \
  "peak $(field rss_peak_kb "$line") KB"
echo "end - first minute: $growth KB (goal < 2048: $([ "$growth" -lt 2048 ] && echo met || echo MISSED))"
