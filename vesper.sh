#!/usr/bin/env bash
# Installs what is missing, builds, and then plays the show or runs the tests.
#   ./vesper.sh play    build in Release and play the show (without a display: capture it to build/vesper.mp4)
#   ./vesper.sh test    build both configurations and run every test
#   ./vesper.sh build   build in Release only
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

install_packages() {
  local wanted missing=() package
  wanted=$(sed -e 's/#.*//' tools/packages.txt | awk 'NF { print $1 }')
  for package in $wanted; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Some packages are missing. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
}

configure_and_build() {  # folder, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
}

build_release() { configure_and_build build -DCMAKE_BUILD_TYPE=Release; }

# The show reads "Vesper.dat" from its working folder: the build makes the default one in build/.
play() {
  build_release
  cd "$root/build"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here: capturing the show to $root/build/vesper.mp4 instead of playing it."
    exec "$root/build/bin/vesper-capture" -o "$root/build/vesper.mp4" "$@"
  fi
  exec "$root/build/bin/vesper" "$@"
}

run_tests() {
  build_release
  configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DVESPER_SANITIZE=ON
  local status=0
  echo "== Tests (Release) =="
  ctest --test-dir build --output-on-failure -j "$(nproc)" || status=1
  echo "== Tests (AddressSanitizer + UndefinedBehaviorSanitizer) =="
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)" || status=1
  return $status
}

command=${1:-play}
[ $# -gt 0 ] && shift
install_packages
case "$command" in
  play) play "$@" ;;
  test) run_tests ;;
  build) build_release ;;
  *) echo "usage: ./vesper.sh play|test|build" >&2; exit 2 ;;
esac
