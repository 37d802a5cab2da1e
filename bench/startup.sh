#!/usr/bin/env bash
# Start-up: from starting the viewer on a packed book to its home page's loadFinished, against a
# bare web view loading the same page from nginx (one worker, no keep-alive). Both offscreen,
# alternating runs; medians of the wall-clock time and of the time each program reports.
# Usage: bench/startup.sh BUILD_DIR. Environment: RUNS (default 7).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/nginx.sh"
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
RUNS=${RUNS:-7}
VIEWER=$BUILD/bookshell/shell/bookshell
TOOL=$BUILD/bookshell/tools/booktool
REFERENCE=$BUILD/bench/webload_reference
for target in bookshell booktool webload_reference; do
  cmake --build "$BUILD" --target "$target" >/dev/null
done
command -v nginx >/dev/null && command -v curl >/dev/null || { echo "needs nginx and curl" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
# The web engine's sandbox cannot start as root.
if [ "$(id -u)" = 0 ] && [ -z "${QTWEBENGINE_CHROMIUM_FLAGS:-}" ]; then
  export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox
fi

TMP=$(mktemp -d)
NGINX_PID=
cleanup() {
  [ -n "$NGINX_PID" ] && kill -TERM "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT
chmod 755 "$TMP"  # nginx's worker drops to an unprivileged user when started as root

# The sample book, and the same pages as files for nginx.
BOOK=$TMP/SampleBook
"$TOOL" pack "$ROOT/examples/book" -o "$BOOK" --viewer "$VIEWER" --title "Start-up" >/dev/null
SITE=$TMP/site
"$TOOL" extract "$BOOK" "$SITE" >/dev/null
chmod -R a+rX "$TMP"

NG=$TMP/nginx
start_nginx "$NG" "$SITE" "  include /etc/nginx/mime.types;" || exit 1
PORT=$NGINX_PORT
cmp -s <("$TOOL" cat "$BOOK" /index.html) <(curl -s "http://127.0.0.1:$PORT/index.html") \
  || { echo "nginx does not serve the book's home page" >&2; exit 1; }

# One run: "wall_ms reported_ms"; a run that does not load within 60 s fails the script.
run() {
  local start end out
  start=$(date +%s%N)
  out=$(timeout 60 "$@" 2>/dev/null | tail -n 1) || { echo "run failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  case $out in loaded*) ;; *) echo "no page loaded: $* ($out)" >&2; exit 1 ;; esac
  echo "$(( (end - start) / 1000000 )) $(echo "$out" | awk '{print $2}')"
}

run env BOOKSHELL_REPORT_LOAD=1 "$BOOK" >/dev/null  # warm the file cache for both
run "$REFERENCE" "http://127.0.0.1:$PORT/index.html" >/dev/null
printf "%-4s %-10s %9s %13s\n" run program "wall (ms)" "reported (ms)"
: >"$TMP/results"
for i in $(seq "$RUNS"); do
  for program in viewer reference; do
    if [ "$program" = viewer ]; then
      read -r wall reported < <(run env BOOKSHELL_REPORT_LOAD=1 "$BOOK")
    else
      read -r wall reported < <(run "$REFERENCE" "http://127.0.0.1:$PORT/index.html")
    fi
    printf "%-4s %-10s %9s %13s\n" "$i" "$program" "$wall" "$reported"
    echo "$program $wall $reported" >>"$TMP/results"
  done
done

median() {  # program column
  awk -v p="$1" -v c="$2" '$1 == p { print $c }' "$TMP/results" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
vw=$(median viewer 2) rw=$(median reference 2) vr=$(median viewer 3) rr=$(median reference 3)
printf "median viewer     wall %6s ms  reported %6s ms\n" "$vw" "$vr"
printf "median reference  wall %6s ms  reported %6s ms\n" "$rw" "$rr"
awk -v vw="$vw" -v rw="$rw" -v vr="$vr" -v rr="$rr" 'BEGIN {
  printf "ratio viewer/reference: wall %.2f, reported %.2f (goal <= 1.20)\n", vw / rw, vr / rr }'
