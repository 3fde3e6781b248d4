#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs to find Sonoquill;
# then makes the Debian package and checks that it holds the same files and names what the
# program needs at run time.
set -euo pipefail
build_dir="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/sonoquill" || { echo "bin/sonoquill missing"; exit 1; }
entry="$prefix/share/applications/org.sonoquill.Sonoquill.desktop"
test -f "$entry" || { echo "desktop entry missing"; exit 1; }
grep -qx 'Name=Sonoquill' "$entry" || { echo "desktop entry has no Name=Sonoquill"; exit 1; }
grep -qx 'Exec=sonoquill %f' "$entry" || { echo "desktop entry does not start sonoquill"; exit 1; }
grep -qx 'Categories=AudioVideo;Audio;' "$entry" || { echo "desktop entry categories"; exit 1; }
icon="$prefix/share/icons/hicolor/scalable/apps/org.sonoquill.Sonoquill.svg"
grep -q '<svg' "$icon" || { echo "icon missing"; exit 1; }

cpack -G DEB -B "$prefix/package" --config "$build_dir/CPackConfig.cmake" >/dev/null
deb="$(echo "$prefix"/package/sonoquill_*.deb)"
test -f "$deb" || { echo "no Debian package made"; exit 1; }
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libqt6widgets6 libportaudio2 fonts-ipafont-gothic; do
  grep -q "\b$needed\b" <<<"$depends" || { echo "package does not depend on $needed"; exit 1; }
done
listing="$(dpkg-deb -c "$deb")"
for file in ./usr/bin/sonoquill ./usr/share/applications/org.sonoquill.Sonoquill.desktop \
  ./usr/share/icons/hicolor/scalable/apps/org.sonoquill.Sonoquill.svg; do
  grep -q " $file\$" <<<"$listing" || { echo "package lacks $file"; exit 1; }
done
echo "install layout and package ok"
