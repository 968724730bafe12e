#!/usr/bin/env bash
# package_test.sh BUILD_DIR CMAKE CPACK
#
# What a sysop gets from `cmake --install` and from the Debian package: both
# viewers and the manual page in the right places, the package's dependencies
# (the terminfo library and the C library, no curses screen library), and
# installed binaries that run. The viewer draws on
# its controlling terminal even for the usage text, so each run is given a
# pseudo-terminal of its own with script(1).
set -euo pipefail

readonly BUILD_DIR="$1" CMAKE="$2" CPACK="$3"
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-package.XXXXXX")"
readonly SCRATCH
trap 'rm -rf "$SCRATCH"' EXIT

failures=0
say() { printf 'package_test: %s\n' "$*" >&2; }
fail() {
  say "FAIL: $*"
  failures=$((failures + 1))
}
skip() {
  say "skipped: $*"
  exit 77
}

for tool in script dpkg-deb; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

# run_in_terminal OUTPUT PROGRAM [ARG...]: runs PROGRAM in a pseudo-terminal
# with its standard output in OUTPUT; prints its exit status.
run_in_terminal() {
  local output="$1"
  shift
  local command
  printf -v command '%q ' "$@"
  local status=0
  TERM=xterm-256color LC_ALL=C.UTF-8 SHELL=/bin/sh \
    script --quiet --return --command "$command>$(printf '%q' "$output")" /dev/null \
    </dev/null >/dev/null 2>&1 || status=$?
  printf '%s\n' "$status"
}

# check_binary PROGRAM: the usage path, and a dash-led argument taken as a path.
check_binary() {
  local program="$1" name status
  name="$(basename "$program")"
  if [[ ! -x "$program" ]]; then
    fail "$program is missing or not executable"
    return
  fi

  status="$(run_in_terminal "$SCRATCH/usage.out" "$program")"
  [[ "$status" == 10 ]] || fail "$name without an argument ended with $status, not 10"
  grep -q $'^Tarnwick v1.1 PCBoard Caller Log Viewer\r$' "$SCRATCH/usage.out" ||
    fail "$name printed no usage text: $(head -c 300 "$SCRATCH/usage.out")"
  grep -q $'^Run it by typing:   Tarnwick <filename>\r$' "$SCRATCH/usage.out" ||
    fail "$name's usage text lacks its command line"

  status="$(run_in_terminal "$SCRATCH/dash.out" "$program" --help)"
  [[ "$status" == 1 ]] || fail "$name --help ended with $status, not 1 (it names a log that is not there)"
  grep -q $'^Unable to open --help file\r$' "$SCRATCH/dash.out" ||
    fail "$name took --help for something other than a path: $(head -c 300 "$SCRATCH/dash.out")"
}

# check_manual PAGE: renders with man(1), without a warning, with its sections.
check_manual() {
  local page="$1"
  if [[ ! -f "$page" ]]; then
    fail "no manual page at $page"
    return
  fi
  if ! command -v man >/dev/null 2>&1; then
    say "man is not installed: the page at $page was not rendered"
    return
  fi
  if ! MANWIDTH=80 man --warnings -l "$page" >"$SCRATCH/man.out" 2>"$SCRATCH/man.err"; then
    fail "man -l $page failed: $(cat "$SCRATCH/man.err")"
    return
  fi
  [[ ! -s "$SCRATCH/man.err" ]] || fail "man -l $page warns: $(cat "$SCRATCH/man.err")"
  local section
  for section in NAME SYNOPSIS DESCRIPTION KEYS COLOURS 'EXIT STATUS' ENVIRONMENT FILES NOTES; do
    grep -q "^$section\$" "$SCRATCH/man.out" || fail "the manual page has no $section section"
  done
}

# 1. cmake --install into a scratch prefix.
readonly PREFIX="$SCRATCH/prefix"
"$CMAKE" --install "$BUILD_DIR" --prefix "$PREFIX" >"$SCRATCH/install.log" 2>&1 ||
  { cat "$SCRATCH/install.log" >&2; fail "cmake --install failed"; exit 1; }
check_binary "$PREFIX/bin/tarnwick"
check_binary "$PREFIX/bin/tarnwick186"
check_manual "$PREFIX/share/man/man1/tarnwick.1"
[[ -e "$PREFIX/share/man/man1/tarnwick186.1" ]] || fail "no manual page for tarnwick186"

# 2. The Debian package: its dependencies, its files, and what dpkg -x unpacks.
mkdir -p "$SCRATCH/cpack"
(cd "$SCRATCH/cpack" && "$CPACK" --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$SCRATCH/cpack") \
  >"$SCRATCH/cpack.log" 2>&1 ||
  { cat "$SCRATCH/cpack.log" >&2; fail "cpack failed (dpkg-shlibdeps comes with dpkg-dev)"; exit 1; }
shopt -s nullglob
debs=("$SCRATCH"/cpack/tarnwick_*.deb)
shopt -u nullglob
if [[ ${#debs[@]} -ne 1 ]]; then
  fail "cpack made ${#debs[@]} packages, not one: $(ls "$SCRATCH/cpack")"
  exit 1
fi
readonly DEB="${debs[0]}"

[[ "$(dpkg-deb --field "$DEB" Package)" == tarnwick ]] || fail "the package is not called tarnwick"
[[ "$(dpkg-deb --field "$DEB" Version)" == 1.1 ]] || fail "the package's version is not 1.1"
depends="$(dpkg-deb --field "$DEB" Depends)"
# One package name a line, without its version.
tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' >"$SCRATCH/depends"
for library in libtinfo6 libc6; do
  grep -qx -- "$library" "$SCRATCH/depends" || fail "the package does not depend on $library: Depends: $depends"
done
# No curses library; and, built without sanitizers, nothing but those two.
! grep -q '^libncurses' "$SCRATCH/depends" || fail "the package depends on a curses library: Depends: $depends"
if ! grep -qx 'TARNWICK_SANITIZE:BOOL=ON' "$BUILD_DIR/CMakeCache.txt"; then
  [[ "$(sort -u "$SCRATCH/depends" | tr '\n' ' ')" == "libc6 libtinfo6 " ]] ||
    fail "the package should depend on libc6 and libtinfo6 alone: Depends: $depends"
fi

dpkg-deb --contents "$DEB" | awk '{print $6}' >"$SCRATCH/contents"
for path in ./usr/bin/tarnwick ./usr/bin/tarnwick186 ./usr/share/man/man1/tarnwick.1 \
            ./usr/share/man/man1/tarnwick186.1; do
  grep -qx -- "$path" "$SCRATCH/contents" || fail "the package lacks $path"
done

readonly ROOT="$SCRATCH/root"
dpkg-deb --extract "$DEB" "$ROOT"
check_binary "$ROOT/usr/bin/tarnwick"
check_binary "$ROOT/usr/bin/tarnwick186"
check_manual "$ROOT/usr/share/man/man1/tarnwick.1"

if [[ $failures -ne 0 ]]; then
  say "$failures check(s) failed"
  exit 1
fi
say "installed and packaged $(basename "$DEB"): all checks passed"
