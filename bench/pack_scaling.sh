#!/usr/bin/env bash
# booktool pack of a 10,000-file site on every core against one thread, side by side.
# usage: bench/pack_scaling.sh BUILD_DIR [FILES]
set -euo pipefail
build=${1:?build dir}
files=${2:-10000}
tool="$build/bookshell/tools/booktool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A site of HTML-like pages, 2 to 10 KiB each, in 100 folders.
python3 - "$work/site" "$files" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
random.seed(5)
words = ["<p>", "</p>", "book", "page", "chapter", "<a href='x.htm'>", "</a>", "picture", "reader", "\n"]
for i in range(count):
    folder = os.path.join(root, "part%02d" % (i % 100))
    os.makedirs(folder, exist_ok=True)
    size = random.randint(2048, 10240)
    text = []
    n = 0
    while n < size:
        w = random.choice(words) + " " + str(random.randint(0, 9999)) + " "
        text.append(w)
        n += len(w)
    with open(os.path.join(folder, "page%05d.htm" % i), "w") as f:
        f.write("".join(text))
PY

run() {  # jobs -> seconds of the best of three
  local best=
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s.%N)
    "$tool" pack "$work/site" -o "$work/out.book" --jobs "$1" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    t1=$(date +%s.%N)
    local t; t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

cores=$(nproc)
one=$(run 1)
all=$(run 0)
printf 'pack %d files: 1 thread %.3f s, %d threads %.3f s, speed-up %.2fx\n' "$files" "$one" "$cores" "$all" \
  "$(echo "$one / $all" | bc -l)"
