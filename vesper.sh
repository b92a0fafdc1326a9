#!/usr/bin/env bash
# Installs what is missing, builds, and then plays the show or runs the tests.
# Its command and arguments are checked before anything is installed.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

usage() {
  cat <<'EOF'
usage: ./vesper.sh [COMMAND]
  play [OPTIONS]     (the default) install what building and playing need, build the show and
                     the tools it runs, and play it; OPTIONS go to the show (build/bin/vesper
                     --help). Without a display the show is captured to build/vesper.mp4
                     instead, with its contact sheet; OPTIONS then go to vesper-capture
  test               install the test packages too, build the configurations and run every test
  build              install the test packages too and build everything in Release
  fuzz [SECONDS]     build the fuzz harnesses with clang and run each for SECONDS (60, at least 1)
  live-check [SECONDS] [--load N] [--cores N] [--screen WxH] [--full-screen]
                     play the live show on a private virtual display and sound server
                     and measure it from outside (tools/live-check/live_check.sh)
  live-check --fault sound|display [--from ORDER] [--at SECONDS]
                     take the sound server or the display away mid-show and check
                     how the show goes on or ends (tools/live-check/fault_check.sh)
  web [--port N]     install what the web build needs, build the show for WebAssembly in
                     build-web/, write the static site to build-web/site/ and serve it on
                     http://127.0.0.1:N/ (8080 by default) until Ctrl-C
  web-check [SECONDS] [--load N] [--cores N]
                     play the page in Chromium on the live-check's private display and
                     sound server and measure it from outside as the live-check does
  help               print this
Packages come from tools/packages.txt: [play] for play, [play] and [web] for web, [play]
and [test] for the rest ([web] too for test).
VESPER_SKIP_PACKAGES=1 skips the package step (on a machine without apt, once the
equivalents of those packages are installed).
EOF
}

usage_error() {
  echo "./vesper.sh: $1" >&2
  usage >&2
  exit 1
}

have_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

# Options only the live show takes; without a display the capture runs instead.
live_show_options="--window"

check_arguments() {  # command, arguments...
  local command=$1 option
  shift
  case "$command" in
    play)
      if ! have_display; then
        for option in "$@"; do
          case " $live_show_options " in
            *" $option "*) usage_error "no display here, so play captures the show instead of playing it; $option is an option of the live show only" ;;
          esac
        done
      fi
      ;;
    test | build)
      [ $# -eq 0 ] || usage_error "$command takes no arguments"
      ;;
    fuzz)
      [ $# -le 1 ] || usage_error "fuzz takes at most one argument, the seconds per harness"
      case "${1:-60}" in
        '' | *[!0-9]*) usage_error "fuzz SECONDS must be a whole number of seconds" ;;
      esac
      [ $((10#${1:-60})) -ge 1 ] || usage_error "fuzz SECONDS must be 1 or more (libFuzzer takes 0 as no limit)"
      ;;
    web)
      web_port=8080
      while [ $# -gt 0 ]; do
        case "$1" in
          --port)
            [ $# -ge 2 ] || usage_error "web --port needs a port number"
            case "$2" in '' | *[!0-9]*) usage_error "web --port takes a port number from 1 to 65535, not \"$2\"" ;; esac
            [ "${#2}" -le 5 ] && [ $((10#$2)) -ge 1 ] && [ $((10#$2)) -le 65535 ] ||
              usage_error "web --port takes a port number from 1 to 65535, not \"$2\""
            web_port=$((10#$2))
            shift 2
            ;;
          *) usage_error "web takes only --port N, not \"$1\"" ;;
        esac
      done
      ;;
    live-check | web-check)
      [ -f tools/live-check/live_check.sh ] || usage_error "live-check needs tools/live-check/live_check.sh, which this checkout does not have"
      ;;
    *)
      usage_error "unknown command \"$command\""
      ;;
  esac
}

# The packages of the given sections of tools/packages.txt ("[play]", "[test]").
packages_of() {
  sed -e 's/#.*//' tools/packages.txt | awk -v wanted=" $* " '
    /^\[/ { section = $1; next }
    NF && index(wanted, " " section " ") { print $1 }'
}

# libclang-rt-dev follows Debian's default clang; with a clang installed, take the runtime of that one.
clang_runtime() {
  local major
  if command -v clang >/dev/null 2>&1 && major=$(clang -dumpversion 2>/dev/null | cut -d. -f1) && [ -n "$major" ]; then
    echo "libclang-rt-$major-dev"
  else
    echo libclang-rt-dev
  fi
}

install_packages() {  # sections...
  local wanted=() missing=() package
  for package in $(packages_of "$@"); do
    [ "$package" = libclang-rt-dev ] && package=$(clang_runtime)
    wanted+=("$package")
  done
  [ "${VESPER_SKIP_PACKAGES:-0}" = 1 ] && return 0
  if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "This script installs Debian packages with apt-get, which this machine does not have."
    echo "It needs these Debian packages (or your system's equivalents):"
    echo "  ${wanted[*]}"
    echo "Install them, then run again with VESPER_SKIP_PACKAGES=1."
    exit 1
  fi
  for package in "${wanted[@]}"; do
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

configure() {  # folder, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DVESPER_WERROR=ON "$@" >/dev/null
}

build_release() {
  configure build -DCMAKE_BUILD_TYPE=Release -DVESPER_TESTS=ON -DVESPER_BENCH=ON
  cmake --build build
}

# The show, the capture and the datafile (made by make-content and vesper-pack); no tests or
# benchmarks. A build folder that the tests configured keeps its settings.
build_for_play() {
  if [ -f build/CMakeCache.txt ]; then
    configure build
  else
    configure build -DCMAKE_BUILD_TYPE=Release -DVESPER_TESTS=OFF -DVESPER_BENCH=OFF
  fi
  cmake --build build --target vesper vesper-capture vesper-datafile
}

# The show for WebAssembly and its static site in build-web/site/: the page and its
# script, the module (vesper-web.js and .wasm), the default datafile and the icon.
# libopenmpt and zlib are built from Debian's source packages once and kept in
# build-web/libs (VESPER_WEB_JOBS compiles at once, all cores by default).
# Each step returns on failure itself: the tests call it as a condition, where set -e
# does not stop a function.
build_web() {
  if [ -f build/CMakeCache.txt ]; then
    configure build || return 1
  else
    configure build -DCMAKE_BUILD_TYPE=Release -DVESPER_TESTS=OFF -DVESPER_BENCH=OFF || return 1
  fi
  cmake --build build --target vesper-datafile vesper-icon || return 1
  export NODE_PATH=/usr/share/nodejs
  nice -n 10 tools/web/build_libraries.sh build-web "${VESPER_WEB_JOBS:-$(nproc)}" || return 1
  # ccache does not know emscripten's compilers.
  env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER emcmake cmake -S . -B build-web/cmake -G Ninja \
    -DVESPER_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DVESPER_WEB_LIBS="$root/build-web/libs" >/dev/null || return 1
  cmake --build build-web/cmake || return 1
  local site=build-web/site
  rm -rf "$site"
  mkdir -p "$site"
  cp tools/web/page/index.html tools/web/page/vesper-page.js build-web/cmake/bin/vesper-web.js \
    build-web/cmake/bin/vesper-web.wasm build/Vesper.dat "$site/" || return 1
  cp build/share/icons/*.png "$site/vesper.png" || return 1
  echo "web: the site is in $root/$site"
}

serve_web() {  # port
  echo "web: serving the show on http://127.0.0.1:$1/ (Ctrl-C ends)"
  exec python3 -m http.server "$1" --bind 127.0.0.1 --directory build-web/site
}

# The show reads "Vesper.dat" from its working folder: the build makes the default one in build/.
play() {
  build_for_play
  cd "$root/build"
  have_display && exec "$root/build/bin/vesper" "$@"
  exec "$root/build/bin/vesper-capture" -o "$root/build/vesper.mp4" "$@"
}

say_how_play_goes() {
  have_display && return 0
  echo "No display here: the show will be captured to $root/build/vesper.mp4 instead of played,"
  echo "with a contact sheet of its scenes in $root/build/vesper-contact-sheet.png."
}

# ThreadSanitizer: only what runs the show's threads (the music and display tests, the show).
build_tsan() {
  configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DVESPER_SANITIZE_THREAD=ON -DVESPER_BENCH=OFF
  cmake --build build-tsan --target test_music test_display vesper
}

# In a subshell of its own, so that its settings stay out of the steps after it.
run_tsan() (
  local status=0 program scratch
  export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
  # SDL's own software renderer: Mesa's GL driver is not built with ThreadSanitizer, which
  # would report its inner threads' work, not ours.
  export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
  for program in test_music test_display; do
    scratch=$(mktemp -d)
    (cd "$scratch" && "$root/build-tsan/tests/$program" --gtest_brief=1) || { echo "$program failed under ThreadSanitizer"; status=1; }
    rm -rf "$scratch"
  done
  tools/live-check/tsan_run.sh 20 || status=1
  exit $status
)

run_tests() {
  build_release
  configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVESPER_SANITIZE=ON
  cmake --build build-asan
  build_tsan
  local status=0
  echo "== Tests (Release) =="
  ctest --test-dir build --output-on-failure -j "$(nproc)" || status=1
  echo "== Tests (AddressSanitizer + UndefinedBehaviorSanitizer) =="
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)" || status=1
  echo "== Live check (30 s of the live show: the sound is heard and matches, the show ends cleanly, the probe's calibration is steady) =="
  tools/live-check/live_check.sh 30 || status=1
  echo "== Faults (the sound server killed and started again, the display killed: the show goes on, or ends cleanly) =="
  tools/live-check/fault_check.sh --fault sound || status=1
  tools/live-check/fault_check.sh --fault display || status=1
  echo "== ThreadSanitizer (the music and display tests, 20 s of the live show) =="
  run_tsan || status=1
  echo "== Browser test (the web build in Chromium: the whole show's frames and sound against the capture, the page) =="
  if build_web; then
    tools/web/browser_check.sh || status=1
  else
    echo "the web build failed"
    status=1
  fi
  echo "== Fuzz smoke (each harness for a few seconds from its seeds) =="
  build_fuzz
  local smoke
  smoke=$(mktemp -d)
  run_fuzz 3 "$smoke" || status=1
  rm -rf "$smoke"
  return $status
}

# The libFuzzer harnesses of fuzz/, with ASan and UBSan, in build-fuzz/ (clang only).
build_fuzz() {
  CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=Release -DVESPER_FUZZ=ON \
    -DVESPER_TESTS=OFF -DVESPER_BENCH=OFF
  cmake --build build-fuzz --target fuzz
}

# Runs each harness in turn for the given seconds from its seeds and the corpus kept
# below corpus_root; inputs that fail are kept in build-fuzz/findings/. The list of
# harnesses is the one fuzz/CMakeLists.txt builds.
run_fuzz() {  # seconds, corpus_root
  local seconds=$1 corpus_root=$2 status=0 harness log
  mkdir -p build-fuzz/findings build-fuzz/logs
  for harness in $(tr ';' ' ' <build-fuzz/fuzz-harnesses.txt); do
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
  build_fuzz
  run_fuzz "${1:-60}" build-fuzz/corpus
}

command=${1:-play}
[ $# -gt 0 ] && shift
case "$command" in
  help | -h | --help) usage; exit 0 ;;
esac
check_arguments "$command" "$@"
case "$command" in
  play) say_how_play_goes; install_packages '[play]' ;;
  web) install_packages '[play]' '[web]' ;;
  test | web-check) install_packages '[play]' '[test]' '[web]' ;;
  *) install_packages '[play]' '[test]' ;;
esac
case "$command" in
  play) play "$@" ;;
  test) run_tests ;;
  build) build_release ;;
  fuzz) fuzz "$@" ;;
  live-check)
    build_release
    case " $* " in
      *" --fault "*) exec tools/live-check/fault_check.sh "$@" ;;
      *) exec tools/live-check/live_check.sh "$@" ;;
    esac
    ;;
  web) build_web; serve_web "$web_port" ;;
  web-check)
    build_release
    build_web
    [ -f build-web/npm/node_modules/playwright-core/package.json ] || tools/web/browser_check.sh --install-only
    VESPER_LIVE_CHECK_PLAYER="node $root/tools/web/web_check_player.mjs" VESPER_LIVE_CHECK_UNSCALED=1 \
      VESPER_LIVE_CHECK_NAME="Web check" exec tools/live-check/live_check.sh --screen 640x400 "$@"
    ;;
esac
