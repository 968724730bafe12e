#!/usr/bin/env bash
# package_test.sh BUILD_DIR CMAKE CPACK VERSION
#
# What a sysop gets from `cmake --install` and from the Debian package: the
# same files in the right places, a manifest that takes an install away again,
# a package that lintian passes with its dependencies worked out from the
# binaries (the terminfo library and the C library, no curses screen
# library) and built hardened, a manual page that reads without a warning, and installed
# binaries that answer their command line. The viewer draws on its controlling terminal,
# so the runs that need one are given a pseudo-terminal of their own with
# script(1); --help and --version are run with no terminal at all.
set -euo pipefail

readonly BUILD_DIR="$1" CMAKE="$2" CPACK="$3" VERSION="$4"
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-package.XXXXXX")"
readonly SCRATCH
readonly MANIFEST="$BUILD_DIR/install_manifest.txt"

# The installs made here rewrite the build's manifest; the one of the user's
# own last install goes back at the end.
if [[ -f "$MANIFEST" ]]; then
  cp -p "$MANIFEST" "$SCRATCH/manifest.kept"
fi
put_back_manifest() {
  if [[ -f "$SCRATCH/manifest.kept" ]]; then
    cp -p "$SCRATCH/manifest.kept" "$MANIFEST"
  else
    rm -f "$MANIFEST"
  fi
  rm -rf "$SCRATCH"
}
trap put_back_manifest EXIT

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

for tool in script setsid dpkg-deb dpkg-shlibdeps lintian man mandoc; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

# Every file and link installed, under the prefix; folders are not listed.
readonly INSTALLED=(
  bin/tarnwick
  bin/tarnwick186
  share/doc/tarnwick/changelog.gz
  share/doc/tarnwick/copyright
  share/man/man1/tarnwick.1.gz
  share/man/man1/tarnwick186.1.gz
)

# expected_paths ROOT: the installed paths under ROOT, one a line, sorted.
expected_paths() {
  printf "$1/%s\n" "${INSTALLED[@]}" | LC_ALL=C sort
}

# Programs run in a folder of their own, where a log called --help waits.
readonly WORK="$SCRATCH/work"
mkdir -p "$WORK"
readonly HELP_LOG_LINE="03-13-91 (11:49) LOG-CALLED-HELP-OPENED"
printf '%-62s\r\n' "$HELP_LOG_LINE" >"$WORK/--help"

# terminal_command OUTPUT PROGRAM [ARG...]: the shell command that runs
# PROGRAM in WORK with its standard output in OUTPUT.
terminal_command() {
  local output="$1"
  shift
  printf 'cd %q && %s>%q' "$WORK" "$(printf '%q ' "$@")" "$output"
}

# in_terminal COMMAND: runs COMMAND in a pseudo-terminal of its own, with what
# reaches the terminal in $SCRATCH/typescript as it comes.
in_terminal() {
  TERM=xterm-256color LC_ALL=C.UTF-8 SHELL=/bin/sh \
    script --quiet --flush --return --command "$1" "$SCRATCH/typescript" >/dev/null 2>&1
}

# The text that has reached the terminal, without its control sequences.
terminal_text() {
  sed 's/\x1b\[[0-9;?]*[ -\/]*[@-~]//g; s/\x1b[()][0-9A-Za-z]//g; s/\x1b[=>78]//g' "$SCRATCH/typescript"
}

# run_in_terminal OUTPUT PROGRAM [ARG...]: runs PROGRAM, which needs no key,
# in WORK in a pseudo-terminal, standard output in OUTPUT; prints its exit
# status.
run_in_terminal() {
  local status=0
  in_terminal "$(terminal_command "$@")" </dev/null || status=$?
  printf '%s\n' "$status"
}

# view_in_terminal TEXT OUTPUT PROGRAM [ARG...]: as run_in_terminal, for a
# view: once TEXT is on the terminal, Alt-X (Esc x) ends it. A run that does
# not show TEXT within 30 seconds, or does not end within 30 more, is ended
# and the status is "not shown" or "not ended".
view_in_terminal() {
  local text="$1"
  shift
  local keys="$SCRATCH/keys" status=0 shown=0 tries fd
  rm -f "$keys"
  mkfifo "$keys"
  in_terminal "$(terminal_command "$@")" <"$keys" &
  local pid=$!
  exec {fd}>"$keys"
  for ((tries = 0; tries < 300; tries++)); do
    if terminal_text | grep -q -F -- "$text"; then
      shown=1
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  local verdict="not shown"
  if [[ $shown -eq 1 ]]; then
    printf '\033x' >&"$fd"
    verdict="not ended"
    for ((tries = 0; tries < 300; tries++)); do
      kill -0 "$pid" 2>/dev/null || { verdict=""; break; }
      sleep 0.1
    done
  fi
  [[ -z "$verdict" ]] || kill "$pid" 2>/dev/null || true
  exec {fd}>&-
  wait "$pid" || status=$?
  printf '%s\n' "${verdict:-$status}"
}

# run_without_terminal OUTPUT PROGRAM [ARG...]: runs PROGRAM under setsid(1),
# with no controlling terminal at all, standard output in OUTPUT and
# standard error in $SCRATCH/stderr; prints its exit status.
run_without_terminal() {
  local output="$1"
  shift
  local status=0
  (cd "$WORK" && setsid --wait "$@" </dev/null >"$output" 2>"$SCRATCH/stderr") || status=$?
  printf '%s\n' "$status"
}

# check_binary PROGRAM: the command line, run on the installed program.
check_binary() {
  local program="$1" name status
  name="$(basename "$program")"
  if [[ ! -x "$program" ]]; then
    fail "$program is missing or not executable"
    return
  fi

  status="$(run_in_terminal "$SCRATCH/usage.out" "$program")"
  [[ "$status" == 10 ]] || fail "$name without an argument ended with $status, not 10"
  grep -q $'^Tarnwick v'"$VERSION"$' PCBoard Caller Log Viewer\r$' "$SCRATCH/usage.out" ||
    fail "$name printed no usage text: $(head -c 300 "$SCRATCH/usage.out")"
  grep -q $'^Run it by typing:   Tarnwick <filename>\r$' "$SCRATCH/usage.out" ||
    fail "$name's usage text lacks its command line"

  status="$(run_without_terminal "$SCRATCH/help.out" "$program" --help)"
  [[ "$status" == 0 ]] || fail "$name --help with no terminal ended with $status, not 0"
  # The usage text, then the options.
  head -c "$(stat -c %s "$SCRATCH/usage.out")" "$SCRATCH/help.out" | cmp -s - "$SCRATCH/usage.out" ||
    fail "$name --help did not begin with the usage text: $(head -c 300 "$SCRATCH/help.out")"
  grep -q $'^  -f, --follow ' "$SCRATCH/help.out" || fail "$name --help lists no options"
  [[ ! -s "$SCRATCH/stderr" ]] || fail "$name --help wrote to standard error: $(cat "$SCRATCH/stderr")"

  status="$(run_without_terminal "$SCRATCH/version.out" "$program" --version)"
  [[ "$status" == 0 ]] || fail "$name --version with no terminal ended with $status, not 0"
  # The name and version and the makers' notice, as in the usage text.
  sed -n '2,3p' "$SCRATCH/usage.out" >"$SCRATCH/title"
  cmp -s "$SCRATCH/version.out" "$SCRATCH/title" ||
    fail "$name --version printed $(head -c 300 "$SCRATCH/version.out"), not lines 2 and 3 of the usage text"
  [[ ! -s "$SCRATCH/stderr" ]] || fail "$name --version wrote to standard error: $(cat "$SCRATCH/stderr")"

  local option
  for option in --help --version; do
    status="$(run_without_terminal /dev/full "$program" "$option")"
    [[ "$status" == 255 ]] || fail "$name $option with a full standard output ended with $status, not 255"
  done

  status="$(view_in_terminal "$HELP_LOG_LINE" "$SCRATCH/dashes.out" "$program" -- --help)"
  [[ "$status" == 0 ]] ||
    fail "$name -- --help did not show and end the log called --help: $status; $(terminal_text | tail -c 300)"
  [[ ! -s "$SCRATCH/dashes.out" ]] || fail "$name -- --help printed $(head -c 300 "$SCRATCH/dashes.out")"

  # An option it does not know is refused by name, with no terminal at all.
  status="$(run_without_terminal "$SCRATCH/dash.out" "$program" -x LOG)"
  [[ "$status" == 2 ]] || fail "$name -x ended with $status, not 2 (an option it does not know)"
  [[ ! -s "$SCRATCH/dash.out" ]] || fail "$name -x printed $(head -c 300 "$SCRATCH/dash.out")"
  grep -q "^$name: unknown option '-x'; see '$name --help'\$" "$SCRATCH/stderr" ||
    fail "$name -x did not say so on standard error: $(head -c 300 "$SCRATCH/stderr")"
}

# check_manual PAGE: the installed page, clean under man(1) and mandoc(1),
# with its sections.
check_manual() {
  local page="$1"
  if [[ ! -f "$page" ]]; then
    fail "no manual page at $page"
    return
  fi
  if ! MANWIDTH=80 man --warnings -l "$page" >"$SCRATCH/man.out" 2>"$SCRATCH/man.err"; then
    fail "man -l $page failed: $(cat "$SCRATCH/man.err")"
    return
  fi
  [[ ! -s "$SCRATCH/man.err" ]] || fail "man -l $page warns: $(cat "$SCRATCH/man.err")"
  mandoc -Tlint "$page" >"$SCRATCH/mandoc.out" 2>&1 || fail "mandoc -Tlint $page: $(cat "$SCRATCH/mandoc.out")"
  local section
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS COLOURS 'EXIT STATUS' ENVIRONMENT \
                 FILES DIAGNOSTICS NOTES BUGS EXAMPLES AUTHORS 'SEE ALSO'; do
    grep -q "^$section\$" "$SCRATCH/man.out" || fail "the manual page has no $section section"
  done
  local link
  link="$(dirname "$page")/tarnwick186.1.gz"
  [[ "$(readlink "$link")" == tarnwick.1.gz ]] || fail "$link does not link to tarnwick.1.gz"
}

# 1. cmake --install into a scratch prefix, with a space in its name: what
# the manifest lists is what was installed.
readonly PREFIX="$SCRATCH/install root"
"$CMAKE" --install "$BUILD_DIR" --prefix "$PREFIX" >"$SCRATCH/install.log" 2>&1 ||
  { cat "$SCRATCH/install.log" >&2; fail "cmake --install failed"; exit 1; }
expected_paths "$PREFIX" >"$SCRATCH/expected"
find "$PREFIX" ! -type d | LC_ALL=C sort >"$SCRATCH/tree"
diff "$SCRATCH/expected" "$SCRATCH/tree" >&2 || fail "cmake --install made other files than expected"
LC_ALL=C sort "$MANIFEST" >"$SCRATCH/manifest"
diff "$SCRATCH/tree" "$SCRATCH/manifest" >&2 || fail "the install manifest does not list what was installed"
check_binary "$PREFIX/bin/tarnwick"
check_binary "$PREFIX/bin/tarnwick186"
check_manual "$PREFIX/share/man/man1/tarnwick.1.gz"

# 2. The Debian package, made after the install: the manifest still lists the
# install, not the package's staging paths.
mkdir -p "$SCRATCH/cpack"
(cd "$SCRATCH/cpack" && "$CPACK" --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$SCRATCH/cpack") \
  >"$SCRATCH/cpack.log" 2>&1 ||
  { cat "$SCRATCH/cpack.log" >&2; fail "cpack failed (dpkg-shlibdeps comes with dpkg-dev)"; exit 1; }
LC_ALL=C sort "$MANIFEST" | diff "$SCRATCH/manifest" - >&2 ||
  fail "cpack rewrote the install manifest"
shopt -s nullglob
debs=("$SCRATCH"/cpack/tarnwick_*.deb)
shopt -u nullglob
if [[ ${#debs[@]} -ne 1 ]]; then
  fail "cpack made ${#debs[@]} packages, not one: $(ls "$SCRATCH/cpack")"
  exit 1
fi
readonly DEB="${debs[0]}"

[[ "$(dpkg-deb --field "$DEB" Package)" == tarnwick ]] || fail "the package is not called tarnwick"
[[ "$(dpkg-deb --field "$DEB" Version)" == "$VERSION" ]] || fail "the package's version is not $VERSION"
depends="$(dpkg-deb --field "$DEB" Depends)"
# One package name a line, without its version.
tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' >"$SCRATCH/depends"
# The C library, and the terminfo library unless the viewers link it in
# (a build without sanitizers, where its archive was found).
libraries=(libc6 libtinfo6)
if ! grep -qx 'TARNWICK_SANITIZE:BOOL=ON' "$BUILD_DIR/CMakeCache.txt" &&
  grep -qx 'TARNWICK_STATIC_TINFO:BOOL=ON' "$BUILD_DIR/CMakeCache.txt" &&
  grep -q '^TINFO_STATIC_ARCHIVE:FILEPATH=/' "$BUILD_DIR/CMakeCache.txt"; then
  libraries=(libc6)
fi
for library in "${libraries[@]}"; do
  grep -qx -- "$library" "$SCRATCH/depends" || fail "the package does not depend on $library: Depends: $depends"
done
# No curses library; and, built without sanitizers, nothing but those.
! grep -q '^libncurses' "$SCRATCH/depends" || fail "the package depends on a curses library: Depends: $depends"
if ! grep -qx 'TARNWICK_SANITIZE:BOOL=ON' "$BUILD_DIR/CMakeCache.txt"; then
  [[ "$(sort -u "$SCRATCH/depends" | tr '\n' ' ')" == "${libraries[*]} " ]] ||
    fail "the package should depend on ${libraries[*]} alone: Depends: $depends"
fi

dpkg-deb --contents "$DEB" | awk '{print $6}' | grep -v '/$' | LC_ALL=C sort >"$SCRATCH/contents"
expected_paths ./usr | diff - "$SCRATCH/contents" >&2 || fail "the package holds other files than an install"

# lintian at its default level has nothing to say; as root it warns of that.
lintian_status=0
lintian "$DEB" >"$SCRATCH/lintian.out" 2>&1 || lintian_status=$?
grep -v -x 'running with root privileges is not recommended!' "$SCRATCH/lintian.out" >"$SCRATCH/lintian.tags" || true
[[ $lintian_status -eq 0 && ! -s "$SCRATCH/lintian.tags" ]] ||
  fail "lintian (status $lintian_status): $(cat "$SCRATCH/lintian.tags")"

# At its pedantic level, no hardening tag either: the binaries are built
# with the checked C library functions, relro and bindnow, as PIE. A
# sanitizer build checks memory itself, and a Debug build has no optimiser
# for the checked functions: neither is a release.
if ! grep -qx -e 'TARNWICK_SANITIZE:BOOL=ON' -e 'CMAKE_BUILD_TYPE:STRING=Debug' "$BUILD_DIR/CMakeCache.txt"; then
  lintian -I --pedantic "$DEB" >"$SCRATCH/lintian-pedantic.out" 2>&1 || true
  if grep -q 'hardening-' "$SCRATCH/lintian-pedantic.out"; then
    fail "lintian --pedantic finds the binaries unhardened: $(grep 'hardening-' "$SCRATCH/lintian-pedantic.out")"
  fi
fi

readonly ROOT="$SCRATCH/root"
dpkg-deb --extract "$DEB" "$ROOT"
# The dependencies are what dpkg-shlibdeps finds in the packaged binaries.
mkdir -p "$SCRATCH/shlibdeps/debian"
: >"$SCRATCH/shlibdeps/debian/control"
shlibs="$(cd "$SCRATCH/shlibdeps" &&
  dpkg-shlibdeps -O "$ROOT/usr/bin/tarnwick" "$ROOT/usr/bin/tarnwick186" 2>"$SCRATCH/shlibdeps.err")" ||
  fail "dpkg-shlibdeps failed: $(cat "$SCRATCH/shlibdeps.err")"
depends="$(dpkg-deb --field "$DEB" Depends)"
[[ -n "$depends" && "shlibs:Depends=$depends" == "$shlibs" ]] ||
  fail "Depends: $depends is not what the binaries need: $shlibs"
check_binary "$ROOT/usr/bin/tarnwick"
check_binary "$ROOT/usr/bin/tarnwick186"
check_manual "$ROOT/usr/share/man/man1/tarnwick.1.gz"

# 3. The install taken away as the README says: no file or link is left, only
# the folders that the install made under the scratch prefix.
xargs -d '\n' rm -- <"$MANIFEST" || fail "removing what the manifest lists failed"
find "$PREFIX" ! -type d >"$SCRATCH/left"
[[ ! -s "$SCRATCH/left" ]] || fail "left after removing the install: $(cat "$SCRATCH/left")"

if [[ $failures -ne 0 ]]; then
  say "$failures check(s) failed"
  exit 1
fi
say "installed, packaged $(basename "$DEB") and removed: all checks passed"
