#!/usr/bin/env bash
# scripts/soak in a copy of the scripts folder, against a stub game that prints the bot's level
# lines as told: a clean run passes, and each fault (memory growth, tweens or listeners left over
# from a scene load, a sanitizer report, an autoplay error, a short or unmeasured run) fails it
# with a line naming the fault.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d "${TMPDIR:-/tmp}/korrin-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

mkdir -p "$work/tree/scripts" "$work/tree/build-asan/app" "$work/bin"
cp "$source_dir/scripts/soak" "$source_dir/scripts/setup" "$work/tree/scripts/"
# The game: as many level lines as --play asks (or STUB_LINES), resident memory rising by
# STUB_RSS_STEP MB a level from the 7th on, a tween or a listener more from level STUB_TWEENS_AT
# or STUB_LISTENERS_AT on, STUB_STDERR on stderr, STUB_ERROR as an autoplay error, STUB_STATUS.
cat >"$work/tree/build-asan/app/korrin" <<'STUB'
#!/usr/bin/env bash
levels=0 data=
while [ $# -gt 0 ]; do
  case "$1" in --play) levels=$2; shift ;; --data-dir) data=$2; shift ;; esac
  shift
done
[ -d "$data" ] || { echo "no data folder" >&2; exit 4; }
lines=${STUB_LINES:-$levels}
names=("Warm-up" "Two Rows" "Checkers")
for ((i = 1; i <= lines; i++)); do
  number=$(( (i - 1) % 12 + 1 ))
  tweens=$(( i == 1 ? 4 : 7 )) listeners=18
  [ -n "${STUB_TWEENS_AT:-}" ] && [ "$i" -ge "$STUB_TWEENS_AT" ] && tweens=8
  [ -n "${STUB_LISTENERS_AT:-}" ] && [ "$i" -ge "$STUB_LISTENERS_AT" ] && listeners=19
  rss=$(awk -v i="$i" -v s="${STUB_RSS_STEP:-0.1}" 'BEGIN { printf "%.1f", 80 + (i > 6 ? (i - 6) * s : 0) }')
  stats="  tweens $tweens  listeners $listeners  rss $rss MB"
  [ -n "${STUB_NO_STATS:-}" ] && stats=
  printf 'level %2d  "%s"  won  3 shots  score 900  3 stars  health 3/3  0.10 s%s\n' \
    "$number" "${names[$((i % 3))]}" "$stats"
done
[ -n "${STUB_ERROR:-}" ] && { echo "autoplay: error: $STUB_ERROR"; exit 1; }
echo "autoplay: done  $lines levels  $lines won  0 lost  0 capped  60 shots  2.0 s"
[ -n "${STUB_STDERR:-}" ] && echo "$STUB_STDERR" >&2
exit "${STUB_STATUS:-0}"
STUB
chmod +x "$work/tree/build-asan/app/korrin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/cmake" "$work/bin/dpkg-query"
export PATH="$work/bin:$PATH"
cd "$work/tree"

# name | environment for the stub | expected status | a line the output must hold
cases=(
  "clean run|STUB_RSS_STEP=0.1|0|soak: resident memory flat: at most 81.4 MB (the 20th level), 81.4 MB at the last, within 10 % of 80.0 MB"
  "clean run, the baseline|STUB_RSS_STEP=0.1|0|soak: baseline, the 6th level played (level 6 \"Warm-up\"): 7 tweens, 18 listeners, 80.0 MB resident"
  "clean run, the loads|STUB_RSS_STEP=0.1|0|soak: every scene load back to the baseline: at most 7 tweens, 18 listeners"
  "clean run, the replay|STUB_RSS_STEP=0.1|0|soak: 20 won, 0 lost; the shuffled replay from the 13th level played on"
  "memory grows|STUB_RSS_STEP=0.8|1|soak: FAIL: resident memory grew to 91.2 MB by the 20th level (level 8), over 10 % above 80.0 MB"
  "a tween left over|STUB_TWEENS_AT=15|1|soak: FAIL: 8 tweens running at a scene load, first above 7 at the 15th level"
  "a listener left over|STUB_LISTENERS_AT=9|1|soak: FAIL: 19 listeners live at a scene load, first above 18 at the 9th level"
  "sanitizer report|STUB_STDERR===77==ERROR: AddressSanitizer: heap-use-after-free on address 0x1|1|soak: FAIL: sanitizer report:"
  "leak at exit|STUB_STDERR=SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s).|1|soak: FAIL: sanitizer report:"
  "undefined behaviour|STUB_STDERR=game.cpp:3:9: runtime error: signed integer overflow|1|soak: FAIL: sanitizer report:"
  "autoplay error|STUB_ERROR=level 4 reached the shot cap|1|soak: FAIL: autoplay: error: level 4 reached the shot cap"
  "exit status|STUB_STATUS=3|1|soak: FAIL: exit status 3"
  "short run|STUB_LINES=12|1|soak: FAIL: 12 level lines and a final line for 12 levels, not 20"
  "no figures|STUB_NO_STATS=1|1|soak: FAIL: 20 level lines without the tweens, listeners and rss figures"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name env want line <<<"$c"
  status=0
  out=$(env "$env" scripts/soak 20 </dev/null 2>&1) || status=$?
  [ "$status" -eq "$want" ] || fail "$name: exit status $status, expected $want: $out"
  grep -qxF -- "$line" <<<"$out" || fail "$name: expected the line '$line' in: $out"
  if [ "$want" -eq 0 ]; then
    grep -qx 'soak: passed' <<<"$out" || fail "$name: no 'soak: passed' verdict: $out"
  else
    grep -q '^soak: FAILED' <<<"$out" || fail "$name: no FAILED verdict: $out"
  fi
done

for bad in 9 x ""; do
  status=0
  out=$(scripts/soak "$bad" </dev/null 2>&1) || status=$?
  [ "$status" -eq 2 ] || fail "soak '$bad': exit status $status, expected 2"
  grep -q "^soak: LEVELS must be" <<<"$out" || fail "soak '$bad': no message naming LEVELS: $out"
done

[ "$failures" -eq 0 ] && echo "all soak checks passed"
[ "$failures" -eq 0 ]
