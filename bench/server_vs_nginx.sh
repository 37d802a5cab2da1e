#!/usr/bin/env bash
# The page server against nginx with one worker, both answering one request per connection,
# under wrk with 6 connections (what a browser opens). Usage: bench/server_vs_nginx.sh BUILD_DIR
# Environment: ROUNDS (default 5) alternating rounds of DURATION (default 4s) each; the
# medians over the rounds are compared.
set -euo pipefail
. "$(dirname "$0")/nginx.sh"
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
ROUNDS=${ROUNDS:-5}
DURATION=${DURATION:-4s}
HOST=$BUILD/bench/serve_host
[ -x "$HOST" ] || cmake --build "$BUILD" --target serve_host >/dev/null
command -v wrk >/dev/null && command -v nginx >/dev/null || { echo "needs wrk and nginx" >&2; exit 1; }

TMP=$(mktemp -d)
OURS_PID= NGINX_PID=
cleanup() {
  [ -n "$OURS_PID" ] && kill -TERM "$OURS_PID" 2>/dev/null && wait "$OURS_PID" 2>/dev/null
  [ -n "$NGINX_PID" ] && kill -TERM "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT
chmod 755 "$TMP"  # nginx's worker drops to an unprivileged user when started as root

# A small book site: an index, three pages that link to each other, and six pictures.
SITE=$TMP/site
mkdir -p "$SITE/images"
paragraph="<p>The quick brown fox jumps over the lazy dog; pages of a book are short and link to each other.</p>"
page() {  # name title pictures...
  local name=$1 title=$2; shift 2
  {
    echo "<html><head><title>$title</title></head><body><h1>$title</h1>"
    echo '<p><a href="index.html">Contents</a> <a href="page1.html">One</a> <a href="page2.html">Two</a> <a href="page3.html">Three</a></p>'
    for pic in "$@"; do echo "<img src=\"images/$pic\">"; done
    for _ in $(seq 40); do echo "$paragraph"; done
    echo "</body></html>"
  } >"$SITE/$name"
}
page index.html Contents cover.png
page page1.html One a.png b.png
page page2.html Two c.png d.png
page page3.html Three e.png
i=0
for pic in cover.png a.png b.png c.png d.png e.png; do
  i=$((i + 1))
  head -c $((i * 6000)) /dev/urandom >"$SITE/images/$pic"  # pictures do not compress
done
chmod -R a+rX "$TMP"

# Every file in turn, as a browser fetches a page and its pictures.
LUA=$TMP/paths.lua
{
  echo "local paths = {"
  (cd "$SITE" && find . -type f | sort | sed 's|^\.\(.*\)$|  "\1",|')
  echo "}"
  echo 'local i = 0'
  echo 'request = function() i = i % #paths + 1; return wrk.format("GET", paths[i]) end'
} >"$LUA"

# Our listener: it picks a free port and prints the home page's URL.
"$HOST" "$SITE" "$TMP/book.bin" >"$TMP/ours.url" 2>"$TMP/ours.err" &
OURS_PID=$!
for _ in $(seq 100); do [ -s "$TMP/ours.url" ] && break; sleep 0.05; done
OURS_PORT=$(sed -n 's|^http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$TMP/ours.url")
[ -n "$OURS_PORT" ] || { echo "serve_host did not start: $(cat "$TMP/ours.err")" >&2; exit 1; }

# nginx: one worker, no keep-alive, everything under the temp dir.
NG=$TMP/nginx
start_nginx "$NG" "$SITE" "  sendfile on;
  tcp_nopush on;" || exit 1

# Both must serve the same bytes before they are timed.
for path in /index.html /images/e.png; do
  cmp -s <(curl -s "http://127.0.0.1:$OURS_PORT$path") <(curl -s "http://127.0.0.1:$NGINX_PORT$path") \
    || { echo "the servers differ on $path" >&2; exit 1; }
done

# wrk's latency in microseconds from "99%  1.23ms".
run() {  # port -> "requests_per_second p99_us errors"
  local out
  out=$(wrk -c6 -t2 -d"$DURATION" --latency -s "$LUA" "http://127.0.0.1:$1/")
  echo "$out" | awk '
    /^ +99%/ { v = $2; u = v; sub(/[a-z]+$/, "", v); sub(/^[0-9.]+/, "", u)
               p99 = v * (u == "us" ? 1 : u == "ms" ? 1000 : u == "s" ? 1000000 : 1) }
    /^Requests\/sec:/ { rps = $2 }
    /Socket errors:/ { gsub(/,/, ""); errors += $4 + $6 + $8 + $10 }
    /Non-2xx/ { errors += $NF }
    END { printf "%.0f %.0f %d\n", rps, p99, errors }'
}

# Warm both up on the same mix: caches, the pool of thread stacks, the allocator's arenas.
wrk -c6 -t2 -d2s -s "$LUA" "http://127.0.0.1:$OURS_PORT/" >/dev/null
wrk -c6 -t2 -d2s -s "$LUA" "http://127.0.0.1:$NGINX_PORT/" >/dev/null
printf "%-6s %-6s %12s %10s %7s\n" round server "requests/s" "p99 (us)" errors
: >"$TMP/results"
for round in $(seq "$ROUNDS"); do
  for server in ours nginx; do
    port=$OURS_PORT; [ "$server" = nginx ] && port=$NGINX_PORT
    read -r rps p99 errors < <(run "$port")
    printf "%-6s %-6s %12s %10s %7s\n" "$round" "$server" "$rps" "$p99" "$errors"
    echo "$server $rps $p99" >>"$TMP/results"
  done
done

# Medians over the rounds: one round disturbed by other work on the machine does not decide.
median() {  # server column
  awk -v s="$1" -v c="$2" '$1 == s { print $c }' "$TMP/results" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ours_rps=$(median ours 2) nginx_rps=$(median nginx 2) ours_p99=$(median ours 3) nginx_p99=$(median nginx 3)
printf "median ours  %10.0f req/s  p99 %8.0f us\n" "$ours_rps" "$ours_p99"
printf "median nginx %10.0f req/s  p99 %8.0f us\n" "$nginx_rps" "$nginx_p99"
awk -v ro="$ours_rps" -v rn="$nginx_rps" -v po="$ours_p99" -v pn="$nginx_p99" 'BEGIN {
  printf "ratio ours/nginx: throughput %.2f (goal >= 1.00), p99 latency %.2f (lower is better)\n", ro / rn, po / pn }'
