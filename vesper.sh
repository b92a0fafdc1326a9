#!/usr/bin/env bash
# Installs what is missing, builds, and then plays the show or runs the tests.
#   ./vesper.sh play    build in Release and play the show (without a display: capture it to build/vesper.mp4
#                       and its contact sheet build/vesper-contact-sheet.png)
#   ./vesper.sh test    build both configurations and run every test
#   ./vesper.sh build   build in Release only
#   ./vesper.sh fuzz [SECONDS]  build the fuzz harnesses with clang and run each for SECONDS (60)
#   ./vesper.sh live-check [SECONDS] [--load N]  play the live show on a private virtual display and sound
#                       server and measure it from outside (tools/live-check/live_check.sh)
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
    echo "No display here: capturing the show to $root/build/vesper.mp4 instead of playing it,"
    echo "with a contact sheet of its scenes in $root/build/vesper-contact-sheet.png."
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
  echo "== Live check (30 s of the live show: the sound is heard and matches, the show ends cleanly) =="
  tools/live-check/live_check.sh 30 || status=1
  echo "== Fuzz smoke (each harness for a few seconds from its seeds) =="
  build_fuzz
  local smoke
  smoke=$(mktemp -d)
  run_fuzz 3 "$smoke" || status=1
  rm -rf "$smoke"
  return $status
}

# The libFuzzer harnesses of fuzz/, with ASan and UBSan, in build-fuzz/ (clang only).
fuzz_harnesses="archive inflate tga 3ds xm"
build_fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESPER_FUZZ=ON \
    -DVESPER_TESTS=OFF -DVESPER_BENCH=OFF >/dev/null
  cmake --build build-fuzz --target fuzz
}

# Runs each harness in turn for the given seconds from its seeds and the corpus kept
# below corpus_root; inputs that fail are kept in build-fuzz/findings/.
run_fuzz() {  # seconds, corpus_root
  local seconds=$1 corpus_root=$2 status=0 harness log
  mkdir -p build-fuzz/findings build-fuzz/logs
  for harness in $fuzz_harnesses; do
    mkdir -p "$corpus_root/$harness"
    log=build-fuzz/logs/$harness.log
    if build-fuzz/bin/fuzz-$harness "$corpus_root/$harness" "build-fuzz/fuzz-seeds/$harness" \
        -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$harness-" >"$log" 2>&1; then
      awk -v name="fuzz-$harness" '/DONE/ { done = $0 } /stat::number_of_executed_units/ { runs = $2 }
        /stat::average_exec_per_sec/ { speed = $2 }
        END { match(done, /cov: [0-9]+ ft: [0-9]+/); printf "%-13s %9d inputs %7d/s  %s\n", name, runs, speed, substr(done, RSTART, RLENGTH) }' "$log"
    else
      echo "fuzz-$harness FOUND A FAULT: see $log and build-fuzz/findings/"
      grep -m 3 -E 'ERROR|check failed|SUMMARY' "$log" || true
      status=1
    fi
  done
  return $status
}

fuzz() {
  local seconds=${1:-60}
  case "$seconds" in '' | *[!0-9]*) echo "usage: ./vesper.sh fuzz [SECONDS]" >&2; exit 2 ;; esac
  build_fuzz
  run_fuzz "$seconds" build-fuzz/corpus
}

command=${1:-play}
[ $# -gt 0 ] && shift
install_packages
case "$command" in
  play) play "$@" ;;
  test) run_tests ;;
  build) build_release ;;
  fuzz) fuzz "$@" ;;
  live-check) build_release && tools/live-check/live_check.sh "$@" ;;
  *) echo "usage: ./vesper.sh play|test|build|fuzz [SECONDS]|live-check [SECONDS] [--load N]" >&2; exit 2 ;;
esac
