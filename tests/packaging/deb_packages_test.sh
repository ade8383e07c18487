#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the two Debian packages from a built tree and checks them as a
# distribution would: lintian finds no error, quarrix-find's dependencies
# hold no Qt, the desktop entry and the store listing validate, and the
# programs unpacked into a scratch root are the ones built.
# Usage: deb_packages_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
gui=$work/out/quarrix_${version}_$arch.deb
cli=$work/out/quarrix-find_${version}_$arch.deb
for deb in "$gui" "$cli"; do
  [ -f "$deb" ] || fail "no ${deb##*/}; cpack made: $(cd "$work/out" && echo *.deb)"
  echo "${deb##*/}: $(stat -c %s "$deb") bytes"
done

# Only errors fail; whatever else lintian says is shown.
lintian_status=0
lintian --display-info --fail-on error "$gui" "$cli" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

depends_gui=$(dpkg-deb -f "$gui" Depends)
depends_cli=$(dpkg-deb -f "$cli" Depends)
echo "quarrix depends: $depends_gui"
echo "quarrix-find depends: $depends_cli"
[[ $depends_gui == *libqt6widgets6* ]] || fail "quarrix does not depend on Qt Widgets"
[[ $depends_cli == *libc6* ]] || fail "quarrix-find's dependencies were not computed"
[[ $depends_cli != *qt6* ]] || fail "quarrix-find depends on Qt"
# Patterns are matched by RE2, which both programs link.
[[ $depends_cli == *libre2-* && $depends_gui == *libre2-* ]] || fail "a package lacks RE2"

root=$work/root
dpkg -x "$gui" "$root"
dpkg -x "$cli" "$root"
desktop-file-validate "$root/usr/share/applications/quarrix.desktop"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null \
  || fail "the packaged store listing does not validate"
readelf -p .quarrix_version "$root/usr/bin/quarrix" | grep -q "FileVersion=$version" \
  || fail "the packaged quarrix lost its version record"
printed=$("$root/usr/bin/quarrix-find" --version)
echo "dpkg -x, then usr/bin/quarrix-find --version: $printed"
[ "$printed" = "quarrix-find $version" ] || fail "unexpected version text"
