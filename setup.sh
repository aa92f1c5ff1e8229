#!/usr/bin/env bash
# Installs the Debian packages Fretwise needs (when any is missing), builds it, and then
# runs the program (./setup.sh run) or every test (./setup.sh test).
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
case "$mode" in
  run | test) ;;
  *) echo "usage: ./setup.sh run|test" >&2; exit 2 ;;
esac

packages=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  libfluidsynth-dev fluid-soundfont-gm libasound2-dev
  qt6-base-dev qt6-svg-dev fonts-liberation fonts-comic-neue poppler-utils
  fonts-dejavu-core
  libcurl4-openssl-dev libsodium-dev python3-pyftpdlib
  dpkg-dev desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl man-db
  xvfb xauth openbox xdotool wmctrl x11-utils imagemagick
  # The desktop's recent-files list (GLib), the user guide's HTML (cmark-gfm), the package check
  # and the file manager's drag of the X display tests (a GTK window).
  libglib2.0-dev cmark-gfm lintian python3-gi gir1.2-gtk-3.0
  # The player's timer asks RealtimeKit over D-Bus (sd-bus); its tests run a private bus.
  libsystemd-dev dbus-daemon
  # HTTPS: the system's certificate store, and OpenSSL for the tests' own authority and TLS hosts.
  ca-certificates libssl-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build=${FW_BUILD_DIR:-build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_WERROR=$werror >/dev/null
cmake --build "$build"

if [ "$mode" = test ]; then
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
else
  # The desktop program with the example song; `fretwise FILE` opens any song.
  exec "$build/app/fretwise" examples/amazing-grace.crd
fi
