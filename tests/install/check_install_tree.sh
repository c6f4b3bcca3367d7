#!/usr/bin/env bash
# Installs a build tree into a temporary prefix and checks what landed there:
# every program runs from bin/ and prints the project's version, every manual
# page renders without a warning and carries the options and exit statuses,
# the desktop entry validates and names a program and icon that were
# installed, and the sample tape and the documents are in place.
#   check_install_tree.sh BUILD_DIR VERSION PROGRAM...
set -euo pipefail
build=$1
version=$2
shift 2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in "$@"; do
  binary=$prefix/bin/$program
  if [ ! -x "$binary" ]; then
    fail "$binary is missing"
    continue
  fi
  # Without any display: --version and --help must not need a window.
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" --version 2>&1) ||
    fail "$program --version ended with status $?"
  [ "$said" = "$program $version" ] || fail "$program --version said '$said', not '$program $version'"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" --help >/dev/null 2>&1 ||
    fail "$program --help ended with status $?"

  page=$prefix/share/man/man1/$program.1.gz
  if [ ! -f "$page" ]; then
    fail "$page is missing"
    continue
  fi
  # --warnings makes groff report every fault of the page on standard error;
  # a word too long for the line (such as the syntax of a simulator fault)
  # only runs over the margin.
  if ! text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$prefix/man.err"); then
    fail "man -l $page failed"
  fi
  if warnings=$(grep -v "can't break line" "$prefix/man.err"); then
    fail "man -l $page warned: $warnings"
  fi
  for expected in "NAME" "DESCRIPTION" "EXIT STATUS" "--help" "--version" "$program $version"; do
    grep -qF -- "$expected" <<<"$text" || fail "the manual page of $program lacks '$expected'"
  done
  grep -qE "^ +$program +- +[a-z]" <<<"$text" || fail "the manual page of $program has no 'name - what it does' line"
done

# The manual page of ejscope holds the options of its commands too.
if [ -f "$prefix/share/man/man1/ejscope.1.gz" ]; then
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/ejscope.1.gz" 2>/dev/null)
  for expected in identify fetch numbers print render --host --since --xml --error-log; do
    grep -qF -- "$expected" <<<"$text" || fail "the manual page of ejscope lacks '$expected'"
  done
fi

entry=$prefix/share/applications/ejscope.desktop
if [[ " $* " == *" ejscope-gui "* ]]; then
  if [ ! -f "$entry" ]; then
    fail "$entry is missing"
  else
    desktop-file-validate "$entry" || fail "$entry does not validate"
    exec_line=$(grep '^Exec=' "$entry" || true)
    [ "$exec_line" = "Exec=ejscope-gui --data-folder" ] || fail "the desktop entry starts '$exec_line'"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" 2>/dev/null ||
      fail "the icon $icon is not installed as an SVG"
    for language in uk ru; do
      grep -q "^Name\[$language\]=" "$entry" || fail "the desktop entry has no Name[$language]"
    done
  fi
elif [ -e "$entry" ]; then
  fail "a desktop entry is installed without the desktop application"
fi

for file in share/ejscope/tape.xml share/doc/ejscope/README.md share/doc/ejscope/docs/design.md; do
  if [ ! -s "$prefix/$file" ]; then
    fail "$file is missing"
  fi
done

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "installed tree in order: $*"
