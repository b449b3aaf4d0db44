#!/bin/sh
# gtest_whole.sh PROGRAM: runs a GoogleTest program whole, its cases in a shuffled
# order, so that a case that passes alone but fails after others shows, with the order
# it failed in. The seed comes first in the output; the same order again:
#   PROGRAM --gtest_shuffle --gtest_random_seed=SEED
# GTEST_WHOLE_SEED fixes the seed. A program of one case has nothing to shuffle: its
# case's own test runs it, and this one is skipped (exit 77).
set -eu
program=$1
cases=$("$program" --gtest_list_tests | grep -c '^  ' || true)
if [ "$cases" -lt 2 ]; then
  echo "$program has $cases case: nothing to shuffle"
  exit 77
fi
seed=${GTEST_WHOLE_SEED:-$(( $(od -An -N2 -tu2 /dev/urandom) % 99999 + 1 ))}
echo "whole, shuffled with seed $seed: $program --gtest_shuffle --gtest_random_seed=$seed"
exec "$program" --gtest_shuffle --gtest_random_seed="$seed"
