# Sourced by the benchmark scripts (not run by ./build.sh bench: it is not executable).
# Debian's nginx as the reference server: 127.0.0.1 only, one worker, one request per
# connection, and its configuration, pid, logs and temp files all under a private folder.

# A port nobody listens on.
free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 12000))
    ss -Htln "sport = :$port" | grep -q . || { echo "$port"; return; }
  done
  return 1
}

# start_nginx FOLDER SITE [HTTP_LINES]: serves SITE; sets NGINX_PORT and NGINX_PID and returns
# once /index.html answers. HTTP_LINES go into the http block as they are.
start_nginx() {
  local ng=$1 site=$2 extra=${3:-} temp_paths="" kind module
  NGINX_PORT=$(free_port)
  mkdir -p "$ng"
  # Only the temp paths of modules this nginx has; the others are refused as unknown.
  for kind in client_body proxy fastcgi uwsgi scgi; do
    module=${kind/client_body/}
    if [ -z "$module" ] || ! nginx -V 2>&1 | grep -q -- "--without-http_${module}_module"; then
      temp_paths+="  ${kind}_temp_path $ng/$kind;"$'\n'
    fi
  done
  cat >"$ng/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $ng/nginx.pid;
error_log $ng/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_timeout 0;
$extra
$temp_paths  server {
    listen 127.0.0.1:$NGINX_PORT;
    root $site;
  }
}
CONF
  nginx -p "$ng" -c "$ng/nginx.conf" -e "$ng/error.log" &
  NGINX_PID=$!
  for _ in $(seq 100); do curl -sf -o /dev/null "http://127.0.0.1:$NGINX_PORT/index.html" && return; sleep 0.05; done
  echo "nginx did not start: $(cat "$ng/error.log")" >&2
  return 1
}
