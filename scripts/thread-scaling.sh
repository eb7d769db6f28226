#!/usr/bin/env bash
# Paired speed figures of one or two engine builds: "bench" with 1, 2, 4 and 8
# threads and a fixed table size, and "perft 6", run in alternation so that both
# builds meet the same machine load. Prints per build the median and the range
# of the time-to-depth speed-ups, the node-rate scaling and the node counts, the
# paired after/before ratios, and the machine's load during the runs.
#
#   scripts/thread-scaling.sh [-r rounds] [-t "1 2 4 8"] [-m 96M] [-p depth] [-o raw.tsv] BEFORE [AFTER]
#
# A round runs every thread count and perft once per build; within a round the
# builds alternate run by run and the one that goes first alternates by round.
# Not a test: the figures depend on the machine and its load. For fewer
# processors than threads see scripts/oversubscribed-scaling.sh.
set -euo pipefail
# shellcheck source=scripts/paired-builds.sh
. "$(dirname "$0")/paired-builds.sh"

rounds=10
thread_counts="1 2 4 8"
table_size=96M
perft_depth=6
raw_file=""

usage() {
  echo "usage: $0 [-r rounds] [-t \"1 2 4 8\"] [-m 96M] [-p depth] [-o raw.tsv] BEFORE [AFTER]" >&2
  exit 2
}

while getopts "r:t:m:p:o:h" option; do
  case $option in
    r) rounds=$OPTARG ;;
    t) thread_counts=$OPTARG ;;
    m) table_size=$OPTARG ;;
    p) perft_depth=$OPTARG ;;
    o) raw_file=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] && [ $# -le 2 ] || usage
[[ $rounds =~ ^[1-9][0-9]*$ ]] || usage
[[ $perft_depth =~ ^[0-9]+$ ]] || usage
for count in $thread_counts; do [[ $count =~ ^[1-8]$ ]] || usage; done
[[ " $thread_counts " == *" 1 "* ]] || { echo "$0: the thread counts must include 1" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "$0: /usr/bin/time is needed (Debian package time)" >&2; exit 2; }

take_builds "$@"

enter_work_directory
raw=$work/raw.tsv
printf 'round\tbuild\tkind\tthreads\tnodes\tseconds\twall\tcpu\tload\n' > "$raw"

load_now() { cut -d' ' -f1 /proc/loadavg; }

# run_one ROUND INDEX KIND THREADS: one run, one line of the raw table.
run_one() {
  local round=$1 index=$2 kind=$3 threads=$4 input load output nodes seconds
  if [ "$kind" = bench ]; then
    input=$(printf 'mt %s\nhash %s\nbench\n' "$threads" "$table_size")
  else
    input=$(printf 'perft %s\n' "$perft_depth")
  fi
  load=$(load_now)
  output=$(printf '%s\n' "$input" | /usr/bin/time -o "$work/times" -f '%e %U %S' "${binaries[$index]}" 2>&1) || {
    echo "$0: ${binaries[$index]} failed" >&2
    exit 1
  }
  if [ "$kind" = bench ]; then
    nodes=$(awk '/^Total nodes:/ {print $3}' <<<"$output")
    seconds=$(awk '/Total elapsed time:/ {print $NF}' <<<"$output")
  else
    nodes=$(awk 'match($0, /total moves=[0-9]+/) {print substr($0, RSTART + 12, RLENGTH - 12)}' <<<"$output")
    seconds=$(awk 'match($0, /time=[0-9.]+/) {print substr($0, RSTART + 5, RLENGTH - 5)}' <<<"$output")
  fi
  if [ -z "$nodes" ] || [ -z "$seconds" ]; then
    echo "$0: no result from ${binaries[$index]} ($kind $threads)" >&2
    exit 1
  fi
  awk -v r="$round" -v b="${names[$index]}" -v k="$kind" -v t="$threads" -v n="$nodes" -v s="$seconds" -v l="$load" \
    '{printf "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%.2f\t%s\n", r, b, k, t, n, s, $1, $2 + $3, l}' "$work/times" >> "$raw"
  printf '  round %d %-6s %-5s %s: %s nodes, %s s (load %s)\n' "$round" "${names[$index]}" "$kind" "$threads" \
    "$nodes" "$seconds" "$load" >&2
}

echo "load at start: $(cat /proc/loadavg), $(nproc) processors" >&2
start_load=$(cat /proc/loadavg)
for ((round = 1; round <= rounds; round++)); do
  round_order "$round"
  for threads in $thread_counts; do
    for index in "${order[@]}"; do run_one "$round" "$index" bench "$threads"; done
  done
  if [ "$perft_depth" -gt 0 ]; then
    for index in "${order[@]}"; do run_one "$round" "$index" perft 1; done
  fi
done
end_load=$(cat /proc/loadavg)
[ -n "$raw_file" ] && cp "$raw" "$raw_file"

echo
echo "machine: $(nproc) processors; load average at start: $start_load; at end: $end_load"
echo "bench with \"hash $table_size\", $rounds paired rounds; figures are median [min .. max] over the rounds"
awk -F'\t' -v counts="$thread_counts" -v builds="${names[*]}" "$median_functions"'
  NR > 1 {
    key = $2 SUBSEP $3 SUBSEP $4 SUBSEP $1
    nodes[key] = $5; seconds[key] = $6; wall[key] = $7; cpu[key] = $8
    load[++loads] = $9
    if ($1 > rounds) rounds = $1
  }
  END {
    nb = split(builds, build, " ")
    nt = split(counts, count, " ")
    for (b = 1; b <= nb; b++) {
      name = build[b]
      printf "\n%s\n", name
      printf "  %-7s %-30s %-32s %-24s %-24s %-24s %s\n", "threads", "nodes", "seconds", "nodes/s (M)", \
        "time-to-depth speed-up", "node-rate scaling", "cpu/wall"
      for (c = 1; c <= nt; c++) {
        t = count[c]
        n = 0
        for (r = 1; r <= rounds; r++) {
          k = name SUBSEP "bench" SUBSEP t SUBSEP r
          one = name SUBSEP "bench" SUBSEP 1 SUBSEP r
          if (!(k in nodes) || !(one in nodes) || seconds[k] <= 0 || seconds[one] <= 0) continue
          n++
          v_nodes[n] = nodes[k]; v_seconds[n] = seconds[k]
          v_rate[n] = nodes[k] / seconds[k] / 1e6
          v_speed[n] = seconds[one] / seconds[k]
          v_scale[n] = (nodes[k] / seconds[k]) / (nodes[one] / seconds[one])
          v_busy[n] = wall[k] > 0 ? cpu[k] / wall[k] : 0
        }
        printf "  %-7s %-30s %-32s %-24s %-24s %-24s %s\n", t, show(v_nodes, n, "%d"), show(v_seconds, n, "%.2f"), \
          show(v_rate, n, "%.2f"), show(v_speed, n, "%.2f"), show(v_scale, n, "%.2f"), show(v_busy, n, "%.1f")
      }
      n = 0
      for (r = 1; r <= rounds; r++) {
        k = name SUBSEP "perft" SUBSEP 1 SUBSEP r
        if (!(k in nodes)) continue
        n++
        v_seconds[n] = seconds[k]; v_nodes[n] = nodes[k]
      }
      if (n > 0)
        printf "  perft: %s moves, %s seconds\n", show(v_nodes, n, "%d"), show(v_seconds, n, "%.2f")
    }
    if (nb == 2) {
      printf "\nafter / before, paired by round (above 1 is faster for rates and speed-ups, below 1 for times)\n"
      for (c = 1; c <= nt; c++) {
        t = count[c]
        n = 0
        for (r = 1; r <= rounds; r++) {
          a = build[2] SUBSEP "bench" SUBSEP t SUBSEP r
          p = build[1] SUBSEP "bench" SUBSEP t SUBSEP r
          a1 = build[2] SUBSEP "bench" SUBSEP 1 SUBSEP r
          p1 = build[1] SUBSEP "bench" SUBSEP 1 SUBSEP r
          if (!(a in nodes) || !(p in nodes) || seconds[a] <= 0 || seconds[p] <= 0) continue
          n++
          v_rate[n] = (nodes[a] / seconds[a]) / (nodes[p] / seconds[p])
          v_seconds[n] = seconds[a] / seconds[p]
          v_speed[n] = (seconds[a1] / seconds[a]) / (seconds[p1] / seconds[p])
        }
        printf "  %d threads: node rate %s, time to depth %s, speed-up %s\n", t, show(v_rate, n, "%.3f"), \
          show(v_seconds, n, "%.3f"), show(v_speed, n, "%.3f")
      }
      n = 0
      for (r = 1; r <= rounds; r++) {
        a = build[2] SUBSEP "perft" SUBSEP 1 SUBSEP r
        p = build[1] SUBSEP "perft" SUBSEP 1 SUBSEP r
        if (!(a in nodes) || !(p in nodes) || seconds[p] <= 0) continue
        n++
        v_seconds[n] = seconds[a] / seconds[p]
      }
      if (n > 0) printf "  perft time %s\n", show(v_seconds, n, "%.3f")
    }
    printf "\nload average (1 minute) at the start of each run: %s\n", show(load, loads, "%.2f")
  }
' "$raw"
