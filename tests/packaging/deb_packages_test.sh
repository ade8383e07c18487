#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the two Debian packages from a built tree and checks them as a
# distribution would: lintian, pedantic too, has nothing to say,
# quarrix-find's dependencies hold no Qt, the desktop entry and the store
# listing validate, and the programs unpacked into a scratch root are the
# ones built, hardened and without RUNPATH; and bash, zsh and fish, each as
# Debian sets it up, find the completion where the package puts it.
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

lintian_status=0
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$gui" "$cli" \
  >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
[ "$lintian_status" -eq 0 ] || fail "lintian --pedantic has something to say"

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
# Read whole before they are matched: grep -q ends at its first match, which
# would fail a writer still writing into the pipe.
for page in quarrix quarrix-find; do
  title=$(zcat "$root/usr/share/man/man1/$page.1.gz")
  grep -qE "^\.TH .* \"[0-9]{4}-[0-9]{2}-[0-9]{2}\" \"Quarrix ${version//./\\.}\"" <<<"$title" \
    || fail "$page.1 does not carry a date and the version $version"
done
changelog=$(zcat "$root/usr/share/doc/quarrix-find/changelog.gz")
[[ $changelog == "quarrix ($version) "* ]] || fail "the changelog's newest entry is not $version"

# A program is marked for control-flow enforcement only when every part
# linked in is, the C library's start files too; Debian 12's are not, so
# there no program can be, and the check asks for it only where they are.
hardening_options=()
start_notes=$(readelf -n "$(c++ -print-file-name=Scrt1.o)" 2>/dev/null || true)
[[ $start_notes == *"x86 feature: IBT, SHSTK"* ]] || hardening_options+=(--nocfprotection)
for program in quarrix quarrix-find; do
  hardening-check "${hardening_options[@]}" "$root/usr/bin/$program" || fail "$program lacks a protection"
  ! readelf -d "$root/usr/bin/$program" | grep -E 'R(UN)?PATH' || fail "$program carries a search path"
done

# Completions, each shell loading them from the unpacked package by its own
# rules: bash-completion and fish from the folders their pkg-config files
# name, zsh from a folder of its default fpath; fish only for a program on
# PATH.
export PATH="$root/usr/bin:$PATH"
bash_folder=$(pkg-config --variable=completionsdir bash-completion)
[ -f "$root$bash_folder/quarrix-find" ] || fail "no completion in $bash_folder"
bash_offers=$(XDG_DATA_DIRS="$root/usr/share" bash -c '
  source /usr/share/bash-completion/bash_completion
  __load_completion quarrix-find || exit 1
  COMP_LINE="quarrix-find --format=" COMP_POINT=22 COMP_WORDS=(quarrix-find --format =) COMP_CWORD=2
  $(complete -p quarrix-find | sed -n "s/.*-F \([^ ]*\) .*/\1/p")
  echo "${COMPREPLY[*]}"')
echo "bash completes quarrix-find --format=: $bash_offers"
[ "$bash_offers" = "window grep" ] || fail "bash offers '$bash_offers'"

zsh_folder=
for folder in $(zsh -fc 'print -l $fpath'); do
  [ -f "$root$folder/_quarrix-find" ] && zsh_folder=$folder
done
[ -n "$zsh_folder" ] || fail "zsh's fpath has no folder with _quarrix-find"
zsh_loads=$(root=$root zsh -fc '
  fpath=("$root"${^fpath} $fpath)
  autoload -U compinit && compinit -u -d "$root/zcompdump"
  autoload +X ${_comps[quarrix-find]} && print -r -- ${_comps[quarrix-find]}')
echo "zsh finds the completion in $zsh_folder: $zsh_loads"
[ "$zsh_loads" = "_quarrix-find" ] || fail "zsh's compinit does not take the completion"

fish_folder=$(pkg-config --variable=completionsdir fish)
[ -f "$root$fish_folder/quarrix-find.fish" ] || fail "no completion in $fish_folder"
fish_offers=$(HOME=$work fish -c "set -p fish_complete_path $root$fish_folder
  complete -C 'quarrix-find --color='" | cut -f 1 | tr '\n' ' ')
echo "fish completes quarrix-find --color=: $fish_offers"
[ "$fish_offers" = "--color=always --color=auto --color=never " ] || fail "fish offers '$fish_offers'"
