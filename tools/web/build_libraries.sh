#!/usr/bin/env bash
# Builds libopenmpt and zlib for WebAssembly from Debian's source packages of the versions
# this machine's archive carries, once: the libraries and their headers stay in
# BUILD/libs and are not built again. The sources come through apt-get source with a
# private list of deb-src entries made from the machine's own archive entries, so the
# machine's apt configuration stays as it is.
# usage: build_libraries.sh BUILD_FOLDER [JOBS]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: build_libraries.sh BUILD_FOLDER [JOBS]" >&2; exit 1; }
mkdir -p "$1"
build=$(cd "$1" && pwd)
jobs=${2:-1}
libs=$build/libs
[ -f "$libs/done" ] && exit 0

export NODE_PATH=/usr/share/nodejs
apt=$build/apt
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/src"

# deb-src twins of the machine's own deb entries (one-line and deb822 files alike).
private_sources() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file"
  done >"$apt/sources.list"
  rm -f "$apt"/sources.list.d/*
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed 's/^Types:.*$/Types: deb-src/' "$file" >"$apt/sources.list.d/$(basename "$file")"
  done
  return 0
}

apt_private() {
  apt-get -q -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d" \
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" "$@"
}

if ! ls -d "$apt"/src/libopenmpt-*/ >/dev/null 2>&1 || ! ls -d "$apt"/src/zlib-*/ >/dev/null 2>&1; then
  echo "web: fetching the source packages of libopenmpt and zlib (apt-get source, private lists)"
  private_sources
  apt_private update >"$apt/update.log" 2>&1 || { cat "$apt/update.log" >&2; exit 2; }
  # A package whose newest version cannot be fetched (an archive mirrored without its
  # sources) is taken from the other suites in turn.
  suites=$(cat "$apt/sources.list" "$apt"/sources.list.d/* 2>/dev/null |
    awk '/^deb-src/ { print $3 } /^Suites:/ { for (i = 2; i <= NF; i++) print $i }' | sort -u)
  for package in libopenmpt zlib; do
    fetched=0
    for wanted in "$package" $(for suite in $suites; do echo "$package/$suite"; done); do
      if (cd "$apt/src" && apt_private source "$wanted" >>"$apt/source.log" 2>&1); then
        fetched=1
        break
      fi
    done
    [ $fetched = 1 ] || { cat "$apt/source.log" >&2; echo "web: cannot fetch the source package $package" >&2; exit 2; }
  done
fi
openmpt=$(ls -d "$apt"/src/libopenmpt-*/ | head -1)
zlib=$(ls -d "$apt"/src/zlib-*/ | head -1)

objects=$build/objects
mkdir -p "$objects/openmpt" "$objects/zlib" "$libs/include/libopenmpt"

# One compile per line on standard input: SOURCE OBJECT; skips objects newer than their source.
compile_all() {  # compiler (its flags in the array flags)
  local script=$objects/compile-$1.sh
  { echo '#!/bin/sh'
    echo '[ "$2" -nt "$1" ] && exit 0'
    printf 'exec %q' "$1"
    printf ' %q' "${flags[@]}"
    echo ' -c "$1" -o "$2"'
  } >"$script"
  chmod +x "$script"
  tr ' ' '\n' | xargs -d '\n' -n 2 -P "$jobs" "$script"
}

echo "web: building zlib for WebAssembly ($jobs jobs)"
flags=(-O2 -DHAVE_UNISTD_H -I"$zlib")
for source in adler32 crc32 deflate infback inffast inflate inftrees trees zutil compress uncompr; do
  echo "$zlib/$source.c $objects/zlib/$source.o"
done | compile_all emcc
rm -f "$libs/libz.a"
emar rcs "$libs/libz.a" "$objects"/zlib/*.o
cp "$zlib/zlib.h" "$zlib/zconf.h" "$libs/include/"

echo "web: building libopenmpt for WebAssembly ($jobs jobs; about 10 minutes on 2 cores)"
flags=(-std=c++17 -O2 -DLIBOPENMPT_BUILD -I"$openmpt/build/svn_version" -I"$openmpt" -I"$openmpt/src"
  -I"$openmpt/common" -Wno-everything)
for folder in common soundlib sounddsp soundlib/plugins soundlib/plugins/dmo; do
  for source in "$openmpt/$folder"/*.cpp; do
    echo "$source $objects/openmpt/$(echo "$folder" | tr / _)_$(basename "$source" .cpp).o"
  done
done >"$objects/openmpt.list"
for source in libopenmpt_c libopenmpt_cxx libopenmpt_impl libopenmpt_ext_impl; do
  echo "$openmpt/libopenmpt/$source.cpp $objects/openmpt/libopenmpt_$source.o"
done >>"$objects/openmpt.list"
compile_all em++ <"$objects/openmpt.list"
rm -f "$libs/libopenmpt.a"
emar rcs "$libs/libopenmpt.a" "$objects"/openmpt/*.o
cp "$openmpt"/libopenmpt/libopenmpt*.h "$openmpt"/libopenmpt/libopenmpt*.hpp "$libs/include/libopenmpt/"
touch "$libs/done"
echo "web: libopenmpt and zlib built into $libs"
