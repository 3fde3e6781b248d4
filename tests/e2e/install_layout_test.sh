#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs to find Sonoquill,
# with the validators a distribution runs on it: the desktop entry, the AppStream metadata (and
# the catalog a software centre reads it into, each language's text in its own language), the
# icon and the manual page. Then makes the Debian package and checks that it holds the same
# files, names what the program needs at run time, carries the licence, and that lintian finds
# neither an error nor a warning in it.
set -euo pipefail
build_dir="$1"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
app_id=org.sonoquill.Sonoquill
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Runs a checker and fails when it fails or says anything at all: its warnings count.
quiet_ok() {
  local out
  out="$("$@" 2>&1)" || fail "$* failed:"$'\n'"$out"
  [ -z "$out" ] || fail "$* reports:"$'\n'"$out"
}

root="$work/root"
prefix="$root/usr"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/sonoquill" || fail "bin/sonoquill missing"

entry="$prefix/share/applications/$app_id.desktop"
test -f "$entry" || fail "desktop entry $app_id.desktop missing"
quiet_ok desktop-file-validate "$entry"
for line in 'Name=Sonoquill' 'Exec=sonoquill %f' 'Categories=AudioVideo;Audio;' \
  'MimeType=audio/x-wav;audio/wav;audio/vnd.wave;'; do
  grep -qxF "$line" "$entry" || fail "desktop entry lacks the line $line"
done
icon_name="$(sed -n 's/^Icon=//p' "$entry")"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$icon_name.svg" ||
  fail "the desktop entry's icon $icon_name is not installed"

# The metadata alone, then with the tree it describes (its launchable is the desktop entry
# above); pedantic hints are style advice and do not fail the test.
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
test -f "$metainfo" || fail "AppStream metadata $app_id.metainfo.xml missing"
appstreamcli validate --no-net --strict "$metainfo" >"$work/validate.log" 2>&1 ||
  fail "appstreamcli validate:"$'\n'"$(cat "$work/validate.log")"
appstreamcli validate-tree --no-net --strict "$root" >"$work/validate.log" 2>&1 ||
  fail "appstreamcli validate-tree:"$'\n'"$(cat "$work/validate.log")"

# What a software centre shows: the tree composed into a catalog the way a distribution reads
# metadata, converted to DEP-11 YAML. Each language's description holds only its own text:
# under C the untranslated paragraphs and list items, under ja as many, each in Japanese.
appstreamcli compose --no-net --origin=sonoquill --result-root="$work/catalog" "$root" \
  >"$work/compose.log" 2>&1 || fail "appstreamcli compose:"$'\n'"$(cat "$work/compose.log")"
zcat "$work/catalog/usr/share/swcatalog/xml/sonoquill.xml.gz" >"$work/catalog.xml" ||
  fail "appstreamcli compose made no catalog:"$'\n'"$(cat "$work/compose.log")"
appstreamcli convert "$work/catalog.xml" "$work/catalog.yml" >"$work/convert.log" 2>&1 ||
  fail "appstreamcli convert:"$'\n'"$(cat "$work/convert.log")"
# The paragraphs and list items of one language's description, one a line.
description_items() {
  awk -v want="$1" '
    /^Description:/ { inside = 1; next }
    inside && /^[^ ]/ { inside = 0 }
    inside && /^  [^ ]+: / { lang = substr($1, 1, length($1) - 1); next }
    inside && lang == want { print }' "$work/catalog.yml" |
    tr '\n' ' ' | grep -oE '<(p|li)>[^<]*</(p|li)>' || true
}
japanese='[\p{Hiragana}\p{Katakana}\p{Han}]'
untranslated="$(grep -cE '<(p|li)>' "$metainfo")"
items_c="$(description_items C)"
items_ja="$(description_items ja)"
[ "$(grep -c . <<<"$items_c")" -eq "$untranslated" ] ||
  fail "the catalog's C description holds other than the $untranslated untranslated paragraphs" \
    "and items:"$'\n'"$items_c"
! LC_ALL=C.UTF-8 grep -qP "$japanese" <<<"$items_c" ||
  fail "the catalog's C description holds Japanese:"$'\n'"$items_c"
[ "$(grep -c . <<<"$items_ja")" -eq "$untranslated" ] ||
  fail "the catalog's ja description does not hold $untranslated paragraphs and items:"$'\n'"$items_ja"
! LC_ALL=C.UTF-8 grep -vqP "$japanese" <<<"$items_ja" ||
  fail "the catalog's ja description holds untranslated text:"$'\n'"$items_ja"
# Software centres show only the description: it names what the program makes besides sound.
for text in 'picture strip' 'wavetable' '--draw' '--render' '--wavetable' '--play'; do
  grep -qF -- "$text" <<<"$items_c" || fail "the catalog's description does not mention $text"
done

manpage="$prefix/share/man/man1/sonoquill.1.gz"
test -f "$manpage" || fail "manual page man1/sonoquill.1.gz missing"
gzip -t "$manpage" || fail "manual page is not a whole gzip file"
zcat "$manpage" >"$work/sonoquill.1"
quiet_ok mandoc -T lint -W warning "$work/sonoquill.1"
# The rendering lintian checks: groff must not warn either.
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manpage" \
  >/dev/null 2>"$work/groff.log"
[ ! -s "$work/groff.log" ] || fail "groff warns on the manual page:"$'\n'"$(cat "$work/groff.log")"
lexgrog "$manpage" | grep -qF '"sonoquill - ' ||
  fail "the manual page's NAME line does not make a whatis entry: $(lexgrog "$manpage")"
rendered="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$manpage")"
# What a user looks up must be there, in the page as printed.
for text in 'sonoquill [FILE]' '--version' '--help' 'EXIT STATUS' 'XDG_RUNTIME_DIR' \
  'Sonoquill.lock' 'すでに起動しています。' 'Ctrl+G' '--wavetable' '--render' '--draw' '--play' \
  '--from-wavetable' 'QtProject.conf' 'LANGUAGE=ja' 'SONOQUILL_LOCALEDIR'; do
  grep -qF -- "$text" <<<"$rendered" || fail "the manual page does not show $text"
done

# One version everywhere: the package's (the project's), the newest release of the metadata,
# the manual page's footer and the changelog's first entry.
cpack -G DEB -B "$work/package" --config "$build_dir/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  fail "cpack:"$'\n'"$(cat "$work/cpack.log")"
deb="$(echo "$work"/package/sonoquill_*.deb)"
test -f "$deb" || fail "no Debian package made"
version="$(dpkg-deb -f "$deb" Version)"
metainfo_version="$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)"
man_version="$(sed -n 's/^\.TH [^ ]* [^ ]* [^ ]* "Sonoquill \([^"]*\)".*/\1/p' "$work/sonoquill.1")"
changelog_version="$(zcat "$prefix/share/doc/sonoquill/changelog.gz" | sed -n '1s/^sonoquill (\([^)]*\)).*/\1/p')"
for v in "metadata:$metainfo_version" "manual page:$man_version" "changelog:$changelog_version"; do
  [ "${v#*:}" = "$version" ] || fail "the ${v%%:*} says version '${v#*:}', the package $version"
done

depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libqt6widgets6 libportaudio2 libasound2 fonts-ipafont-gothic; do
  grep -q "\b$needed\b" <<<"$depends" || fail "package does not depend on $needed: $depends"
done
grep -q '\bqt6-wayland\b' <<<"$(dpkg-deb -f "$deb" Recommends)" ||
  fail "package does not recommend qt6-wayland"
dpkg-deb -c "$deb" >"$work/listing"
for file in bin/sonoquill share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$icon_name.svg share/man/man1/sonoquill.1.gz \
  share/doc/sonoquill/copyright share/doc/sonoquill/changelog.gz \
  share/locale/en/LC_MESSAGES/sonoquill.mo; do
  grep -q " \./usr/$file\$" "$work/listing" || fail "package lacks /usr/$file"
done

# The copyright file is LICENSE in Debian's machine-readable form: the same holder and the
# same licence text, line for line.
dpkg-deb -x "$deb" "$work/unpacked"
copyright="$work/unpacked/usr/share/doc/sonoquill/copyright"
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright file is not in the machine-readable format"
holder="$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")"
grep -qxF "Copyright: $holder" "$copyright" || fail "copyright file does not name $holder"
sed -n '/^Copyright (c) /,$p' "$source_dir/LICENSE" | tail -n +3 >"$work/license-text"
# The stand-alone licence paragraph, its continuation lines unindented.
awk 'text { sub(/^ /, ""); sub(/^\.$/, ""); print } /^License: Expat$/ && last == "" { text = 1 }
  { last = $0 }' "$copyright" >"$work/copyright-text"
diff -u "$work/license-text" "$work/copyright-text" >&2 ||
  fail "the licence text in the copyright file differs from LICENSE"

lintian_args=(--fail-on error,warning)
if [ "$(id -u)" -eq 0 ]; then lintian_args+=(--allow-root); fi
lintian "${lintian_args[@]}" "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian:"$'\n'"$(cat "$work/lintian.log")"
if grep -q '^[EW]: ' "$work/lintian.log"; then fail "lintian:"$'\n'"$(cat "$work/lintian.log")"; fi
echo "install layout and package ok"
