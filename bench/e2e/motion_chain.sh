#!/bin/bash
# Records the system calls of every process (their exits: reads and writes, on
# the monotonic clock) over one e2e_bench run of one surface, for motion_chain.py.
#   bench/e2e/motion_chain.sh OUT whiteboard|writing|overlay|peer
# Needs perf and root. OUT/trace.txt is what motion_chain.py reads.
set -e
out=$1
surface=${2:-whiteboard}
mkdir -p "$out"
perf record -a -k CLOCK_MONOTONIC -e raw_syscalls:sys_exit \
  --filter 'id == 0 || id == 1 || id == 20 || id == 47' --exclude-perf -o "$out/perf.data" -- \
  build/bin/e2e_bench --only "$surface" --events 500 --taps 0 --out "$out/e2e" > "$out/log" 2>&1
perf script -i "$out/perf.data" -F comm,tid,time,trace > "$out/trace.txt" 2>/dev/null
grep p50 "$out/log"
