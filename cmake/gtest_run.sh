#!/usr/bin/env bash
# gtest_run.sh PROGRAMS OUTPUT [--whole[=NAME]] VAR=VALUE... PROGRAM [ARGS...]
# Runs a GoogleTest program as CTest runs it, with the variables set.
#
# Qt's scaling variables, which a desktop set to scale exports to every program it
# starts (the terminal and ctest among them), reach neither the program nor what it
# starts unless they are among the test's own VAR=VALUE: a test that wants a scaling
# desktop sets it on purpose.
#
# Listing its cases (--gtest_list_tests) only runs it. One case (--gtest_filter=CASE), or
# with --whole the whole program, its cases in a shuffled order, runs in an output folder
# of its own: OUTPUT/<program>/<case> or OUTPUT/<program>/whole (--whole=NAME:
# OUTPUT/<program>/NAME), emptied first and kept afterwards (screenshots, logs); a
# failed run's folder also as <case>.failed. So the cases of a program, its whole runs
# and other programs' tests run side by side
# (ctest -j) without meeting in a folder:
#  - the folder is the working directory and holds HOME, the XDG folders and
#    FOLIO_REGISTRY_DIR (a test's own VAR=VALUE still wins);
#  - the program runs from a hard link at its path under PROGRAMS, recreated in the
#    folder: what it reads, writes or lays out beside itself (its logs and dumps, the
#    programs a test puts where the program looks for them) is this run's alone;
#  - TMPDIR and XDG_RUNTIME_DIR are a fresh folder in the system's temporary folder,
#    short enough for socket paths, removed at the end.
#
# The whole run shows a case that passes alone but fails after others. The seed comes
# first in its output; the same order again: PROGRAM --gtest_shuffle
# --gtest_random_seed=SEED. GTEST_WHOLE_SEED fixes the seed. A program of one case has
# nothing to shuffle: its case's own test runs it, and this one is skipped (exit 77).
set -euo pipefail
unset QT_SCREEN_SCALE_FACTORS QT_SCALE_FACTOR QT_AUTO_SCREEN_SCALE_FACTOR \
  QT_ENABLE_HIGHDPI_SCALING QT_DEVICE_PIXEL_RATIO
programs=$1
output=$2
shift 2
whole=
case ${1:-} in
  --whole) whole=whole; shift ;;
  --whole=*) whole=${1#--whole=}; shift ;;
esac
vars=()
while [ $# -gt 0 ] && [[ $1 == *=* ]]; do
  vars+=("$1")
  shift
done
program=$1
shift
args=("$@")

run=
for arg in "${args[@]}"; do
  case $arg in
    --gtest_list_tests) exec /usr/bin/env "${vars[@]}" "$program" "${args[@]}" ;;
    --gtest_filter=*) run=${arg#--gtest_filter=} ;;
  esac
done
if [ -n "$whole" ]; then
  run=$whole
  cases=$(/usr/bin/env "${vars[@]}" "$program" --gtest_list_tests | grep -c '^  ' || true)
  if [ "$cases" -lt 2 ]; then
    echo "$program has $cases case: nothing to shuffle"
    exit 77
  fi
  seed=${GTEST_WHOLE_SEED:-$(( $(od -An -N2 -tu2 /dev/urandom) % 99999 + 1 ))}
  echo "whole, shuffled with seed $seed: $program --gtest_shuffle --gtest_random_seed=$seed"
  args+=(--gtest_shuffle --gtest_random_seed="$seed")
fi
if [ -z "$run" ]; then
  exec /usr/bin/env "${vars[@]}" "$program" "${args[@]}"
fi

name=$(basename "$program")
# Parameterised cases have "/" in their names.
folder=$output/$name/$(printf '%s' "$run" | tr -c 'A-Za-z0-9._-' '_')
echo "output folder: $folder"
rm -rf "$folder"
mkdir -p "$folder"/home/{.config,.local/share,.local/state,.cache} "$folder/registry"
temp=$(mktemp -d "${TMPDIR:-/tmp}/gtest.XXXXXX")  # mode 700, as Qt wants its runtime folder
trap 'rm -rf "$temp"' EXIT
case $program in
  "$programs"/*) link=$folder/${program#"$programs"/} ;;
  *) link=$folder/$name ;;
esac
mkdir -p "$(dirname "$link")"
# The output folder lies in the build, on the program's file system: a link, not a
# copy. Where linking fails the program runs from where it lies.
if ln -f "$program" "$link" 2>/dev/null; then
  trap 'rm -rf "$temp"; rm -f "$link"' EXIT
else
  link=$program
fi
cd "$folder"
export HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config" \
  XDG_DATA_HOME="$folder/home/.local/share" XDG_STATE_HOME="$folder/home/.local/state" \
  XDG_CACHE_HOME="$folder/home/.cache" FOLIO_REGISTRY_DIR="$folder/registry" \
  TMPDIR="$temp" XDG_RUNTIME_DIR="$temp"
status=0
/usr/bin/env "${vars[@]}" "$link" "${args[@]}" || status=$?
# A second try (./suite test) starts in an emptied folder: a failed run's folder is
# kept beside it as <case>.failed, until the case fails again.
if [ "$status" -ne 0 ]; then
  kept=$folder.failed
  rm -rf "$kept"
  cp -al "$folder" "$kept" 2>/dev/null || cp -a "$folder" "$kept"
  case $link in "$folder"/*) rm -f "$kept/${link#"$folder"/}" ;; esac
  echo "this failed run's folder is kept in $kept"
fi
exit "$status"
