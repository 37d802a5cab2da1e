#!/usr/bin/env bash
# Packs the sample book into a program file with the viewer and opens it.
# Usage: examples/demo.sh BUILD_DIR. Without a display it runs the book under xvfb-run and
# saves a screenshot of the window instead.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:?usage: demo.sh BUILD_DIR}" && pwd)
OUT=$BUILD/demo
BOOK=$OUT/SampleBook
mkdir -p "$OUT"

"$BUILD/bookshell/tools/booktool" pack "$HERE/book" -o "$BOOK" \
  --viewer "$BUILD/bookshell/shell/bookshell" \
  --title "The Lamplighter's Notebook" \
  --description "A sample book made from examples/book: a few pages that link to each other, with pictures and a page of frames." \
  --note "Sample edition" --date 2024-12-21 --size 820x620 --position screen

# The web engine's sandbox cannot start as root.
if [ "$(id -u)" = 0 ] && [ -z "${QTWEBENGINE_CHROMIUM_FLAGS:-}" ]; then
  export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$BOOK"
fi

if ! command -v xvfb-run >/dev/null || ! command -v ffmpeg >/dev/null; then
  echo "No display, and no xvfb-run and ffmpeg to make one: run $BOOK on a desktop to read the book."
  exit 0
fi

# A virtual display: open the book, wait for the page, take a picture of the screen, close.
SHOT=$OUT/SampleBook.png
rm -f "$SHOT"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  book=$1 shot=$2
  "$book" 2>"${shot%.png}.log" & pid=$!
  sleep "${DEMO_WAIT:-6}"
  ffmpeg -loglevel error -y -f x11grab -video_size 1024x768 -i "$DISPLAY" -frames:v 1 "$shot"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
' _ "$BOOK" "$SHOT"
if [ -f "$SHOT" ]; then
  echo "No display: the book was opened on a virtual one; its screenshot is $SHOT"
else
  echo "No display: the book was opened on a virtual one, but no screenshot could be taken" >&2
  exit 1
fi
