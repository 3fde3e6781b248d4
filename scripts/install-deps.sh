#!/usr/bin/env bash
# Installs every Debian 12 package Sonoquill needs. `run` is enough to build and start it; `test`
# adds what the test suite, the end-to-end flows, the fuzzer, the benchmarks and the package
# checks (the Debian package and its validators) use.
set -euo pipefail

build_and_run=(
  cmake g++ make pkg-config gettext
  qt6-base-dev qt6-svg-dev qt6-translations-l10n
  portaudio19-dev libasound2-dev libasound2-plugins libpng-dev
  libfftw3-dev librtmidi-dev libjack-jackd2-dev libsndfile1-dev
  fonts-ipafont-gothic
)
testing=(
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format zlib1g-dev
  xvfb xauth xdotool x11-apps imagemagick openbox
  pulseaudio pulseaudio-utils alsa-utils sox python3 time acl
  dpkg-dev lintian appstream appstream-compose desktop-file-utils man-db mandoc
  weston qt6-wayland
  dbus at-spi2-core python3-pyatspi x11-utils
  jackd2 fluidsynth timgm6mb-soundfont
)

case "${1:-run}" in
  run) packages=("${build_and_run[@]}") ;;
  test) packages=("${build_and_run[@]}" "${testing[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
