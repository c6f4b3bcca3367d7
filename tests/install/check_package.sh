#!/usr/bin/env bash
# Makes the Debian package of a built tree with CPack and checks it: named
# ejscope_<version>_<arch>.deb, depending on the runtime packages of what the
# programs link (as dpkg-shlibdeps names them), with a maintainer, a section,
# a description in English and Ukrainian, and every installed file.
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
version=$("$build/ejscope" --version | sed 's/^ejscope //')
package=$build/ejscope_${version}_$(dpkg --print-architecture).deb
rm -f "$package"
if ! (cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1); then
  cat "$build/cpack.log" >&2
  exit 1
fi
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
[ -f "$package" ] || { echo "FAIL: $package was not made" >&2; exit 1; }

depends=$(dpkg-deb --field "$package" Depends)
depended=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
for runtime in libc6 libstdc++6 libpugixml1v5 libsqlite3-0 libqt6widgets6 qt6-qpa-plugins; do
  grep -qxF "$runtime" <<<"$depended" || fail "Depends lacks $runtime: $depends"
done
[ "$(dpkg-deb --field "$package" Section)" = utils ] || fail "the section is not utils"
[ "$(dpkg-deb --field "$package" Version)" = "$version" ] || fail "the version is not $version"
grep -qE '<[^@ ]+@[^> ]+>' <<<"$(dpkg-deb --field "$package" Maintainer)" || fail "the maintainer has no address"
description=$(dpkg-deb --field "$package" Description)
grep -q "fiscal cash registers" <<<"$description" || fail "the description has no English text"
grep -q "фіскальних" <<<"$description" || fail "the description has no Ukrainian text"

contents=$(dpkg-deb --contents "$package" | awk '{ print $NF }')
for file in usr/bin/ejscope usr/bin/ejscope-sim usr/bin/ejscope-gui usr/share/ejscope/tape.xml \
    usr/share/man/man1/ejscope.1.gz usr/share/man/man1/ejscope-sim.1.gz usr/share/man/man1/ejscope-gui.1.gz \
    usr/share/applications/ejscope.desktop usr/share/icons/hicolor/scalable/apps/ejscope.svg \
    usr/share/doc/ejscope/README.md; do
  grep -qx "./$file" <<<"$contents" || fail "the package lacks /$file"
done

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "package in order: $package"
