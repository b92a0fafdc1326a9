#!/usr/bin/env bash
# Plays an installed show as a user would: PREFIX/bin/vesper-capture run twice at once from a
# folder that holds no "Vesper.dat" and that the show may not write. Both runs must end with
# status 0 and the same frame log, write nothing in that folder and leave no private folder
# behind. As root the show runs as the user nobody, for whom the folder is read-only.
# usage: check_installed_show.sh PREFIX [SECONDS]   (SECONDS of the show, 20 by default)
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -x "$1/bin/vesper-capture" ]; then
  echo "usage: check_installed_show.sh PREFIX [SECONDS] (PREFIX/bin/vesper-capture must exist)" >&2
  exit 1
fi
prefix=$(cd "$1" && pwd)
seconds=${2:-20}

fail() {
  echo "check_installed_show.sh: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
mkdir "$scratch/read-only" "$scratch/out" "$scratch/runtime"
chmod 555 "$scratch/read-only"
chmod 777 "$scratch/out"
chmod 700 "$scratch/runtime"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$scratch/runtime"
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi

cd "$scratch/read-only"
pids=()
for run in 1 2; do
  XDG_RUNTIME_DIR=$scratch/runtime "${run_as[@]}" "$prefix/bin/vesper-capture" --no-video \
    --log "$scratch/out/log$run.csv" --max-seconds "$seconds" >"$scratch/out/run$run.txt" 2>&1 &
  pids+=($!)
done
for run in 1 2; do
  status=0
  wait "${pids[run - 1]}" || status=$?
  [ "$status" -eq 0 ] || fail "run $run of $prefix/bin/vesper-capture ended with status $status: $(cat "$scratch/out/run$run.txt")"
done
frames=$(wc -l <"$scratch/out/log1.csv")
[ "$frames" -gt $((seconds * 30)) ] || fail "the log holds only $frames frames for $seconds s of the show"
cmp -s "$scratch/out/log1.csv" "$scratch/out/log2.csv" || fail "two shows at once gave different frame logs"
[ -z "$(ls -A "$scratch/read-only")" ] || fail "the show wrote into the working folder: $(ls -A "$scratch/read-only")"
[ -z "$(ls -A "$scratch/runtime")" ] || fail "a private folder was left behind: $(ls -A "$scratch/runtime")"
echo "Played $seconds s of the show installed in $prefix twice at once from a read-only folder ($frames frames each, the same log); nothing left behind."
