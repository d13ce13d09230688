#!/usr/bin/env bash
# scripts/run and scripts/setup in a copy of the scripts folder, with cmake, apt-get and the game
# replaced by stubs that record their arguments: which options reach the set-up and which the
# game, one line per set-up step, and the log's end shown when a step fails.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d "${TMPDIR:-/tmp}/korrin-scripts.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }
expect_has() { grep -qF -- "$3" <<<"$2" || fail "$1: expected to find '$3' in: $2"; }

mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/scripts/run" "$source_dir/scripts/setup" "$work/tree/scripts/"
# The game records its arguments, whether the folder after --data-dir exists while it runs, and
# fails with status 3 when asked to.
for dir in build other; do
  mkdir -p "$work/tree/$dir/app"
  cat >"$work/tree/$dir/app/korrin" <<STUB
#!/bin/sh
echo "game($dir): \$*"
[ "\$1" = --data-dir ] && [ -d "\$2" ] && echo "data folder present: \$2"
[ -n "\${STUB_GAME_FAILS:-}" ] && exit 3
exit 0
STUB
  chmod +x "$work/tree/$dir/app/korrin"
done
# cmake records its arguments and prints chatter; it fails when asked to.
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
echo "cmake chatter: $*"
[ -n "${STUB_CMAKE_FAILS:-}" ] && case "$*" in *--build*) echo "error: the compiler broke"; exit 1 ;; esac
exit 0
STUB
# Every package reads as installed, so nothing is installed.
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/cmake" "$work/bin/dpkg-query"
export PATH="$work/bin:$PATH"
cd "$work/tree"
# With a display, unless a check says otherwise.
export DISPLAY=:99
unset WAYLAND_DISPLAY

out=$(scripts/run --help </dev/null 2>&1)
expect_eq "run --help: setup lines" "$(grep '^setup:' <<<"$out")" "setup: packages ok
setup: configure (Release, build)
setup: build
setup: built"
expect_eq "run --help goes to the game" "$(grep '^game' <<<"$out")" "game(build): --help"
expect_has "run: cmake output stays in the log" "$(cat build/setup.log)" "cmake chatter: --build build"
grep -q "cmake chatter" <<<"$out" && fail "run: cmake output reached the terminal"

out=$(scripts/run --debug --headless -- --seconds 3 --debug </dev/null 2>&1)
expect_eq "run --debug: set-up option" "$(grep '^setup: configure' <<<"$out")" "setup: configure (Debug, build)"
expect_eq "run: after -- everything goes to the game" "$(grep '^game' <<<"$out")" "game(build): --headless --seconds 3 --debug"

out=$(scripts/run --build-dir other --seed 5 </dev/null 2>&1)
expect_eq "run --build-dir: the game of that build" "$(grep '^game' <<<"$out")" "game(other): --seed 5"
[ -f other/setup.log ] || fail "run --build-dir: the log goes to that build"

set +e
out=$(STUB_CMAKE_FAILS=1 scripts/run --headless </dev/null 2>&1)
status=$?
set -e
expect_eq "failed build: status" "$status" "1"
expect_has "failed build: names the step" "$out" "setup: failed: cmake --build build"
expect_has "failed build: shows the log's end" "$out" "error: the compiler broke"
grep -q '^game' <<<"$out" && fail "failed build: the game still ran"

# Without a display: the bot plays in a temporary data folder, said in the first line, removed after.
out=$(env -u DISPLAY scripts/run </dev/null 2>&1)
expect_eq "no display: first line" "$(head -n1 <<<"$out")" \
  "run: no display: the bot plays levels 1 to 5 headless; progress goes to a temporary folder, yours is not touched"
game_line=$(grep '^game' <<<"$out")
data_dir=$(sed -n 's/^game(build): --data-dir \([^ ]*\) .*/\1/p' <<<"$game_line")
expect_eq "no display: the bot's run" "$game_line" "game(build): --data-dir $data_dir --headless --autoplay --play 5"
expect_has "no display: the data folder exists during the run" "$out" "data folder present: $data_dir"
[ -n "$data_dir" ] && [ ! -e "$data_dir" ] || fail "no display: the data folder '$data_dir' is removed after the run"
out=$(env -u DISPLAY scripts/run -- --seed 4 </dev/null 2>&1)
expect_eq "no display, options given: first line" "$(head -n1 <<<"$out")" \
  "run: no display: progress goes to a temporary folder, yours is not touched"
expect_has "no display, options given: they reach the game" "$(grep '^game' <<<"$out")" " --seed 4"
out=$(env -u DISPLAY scripts/run --data-dir "$work/mine" </dev/null 2>&1)
expect_eq "no display, own data folder: as given" "$(grep '^game' <<<"$out")" "game(build): --data-dir $work/mine"
grep -q '^run: ' <<<"$out" && fail "no display, own data folder: no temporary folder to announce"
set +e
env -u DISPLAY STUB_GAME_FAILS=1 scripts/run </dev/null >/dev/null 2>&1
status=$?
set -e
expect_eq "no display: the game's exit status" "$status" "3"

set +e
out=$(scripts/setup --frobnicate </dev/null 2>&1)
status=$?
set -e
expect_eq "setup: unknown option status" "$status" "2"
expect_has "setup: unknown option message" "$out" "setup: unknown option '--frobnicate'"

[ "$failures" -eq 0 ] && echo "scripts: all checks passed"
exit $((failures > 0))
