#!/usr/bin/env bash
# Node rates of one or two engine builds when the search has fewer processors
# than threads: "bench" pinned to four processors with "mt 4", "mt 5" and
# "mt 8", and with "mt 4" beside one busy process on the first of them. Prints
# per build the median and range of the node rates and of their ratios to
# "mt 4" in the same round, the paired after/before ratios, and the load.
#
#   scripts/oversubscribed-scaling.sh [-r rounds] [-c 0-3] [-m 96M] [-o raw.tsv] BEFORE [AFTER]
#
# The builds alternate run by run, the one that goes first by round. Not a test:
# the figures depend on the machine and its load (keep the chosen processors free).
set -euo pipefail
# shellcheck source=scripts/paired-builds.sh
. "$(dirname "$0")/paired-builds.sh"

rounds=5
cores=0-3
table_size=96M
raw_file=""

usage() {
  echo "usage: $0 [-r rounds] [-c 0-3] [-m 96M] [-o raw.tsv] BEFORE [AFTER]" >&2
  exit 2
}

while getopts "r:c:m:o:h" option; do
  case $option in
    r) rounds=$OPTARG ;;
    c) cores=$OPTARG ;;
    m) table_size=$OPTARG ;;
    o) raw_file=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] && [ $# -le 2 ] || usage
[[ $rounds =~ ^[1-9][0-9]*$ ]] || usage
[[ $cores =~ ^[0-9]+([,-][0-9]+)*$ ]] || usage
taskset -c "$cores" true 2>/dev/null || { echo "$0: cannot run on processors $cores" >&2; exit 2; }
busy_core=${cores%%[,-]*}

take_builds "$@"

busy_pid=""
before_leaving() { [ -z "$busy_pid" ] || kill "$busy_pid" 2>/dev/null; }
enter_work_directory
raw=$work/raw.tsv
printf 'round\tbuild\tcase\tnodes\tseconds\tload\n' > "$raw"

# The cases: threads, and "busy" for a busy process beside the search.
cases=("4" "5" "8" "4 busy")

# run_one ROUND INDEX CASE: one bench, one line of the raw table.
run_one() {
  local round=$1 index=$2 threads=${3% busy} label=${3// /-} load output nodes seconds
  if [[ $3 == *busy ]]; then
    taskset -c "$busy_core" sh -c 'while :; do :; done' &
    busy_pid=$!
  fi
  load=$(cut -d' ' -f1 /proc/loadavg)
  output=$(printf 'mt %s\nhash %s\nbench\nquit\n' "$threads" "$table_size" |
    taskset -c "$cores" "${binaries[$index]}" 2>&1) || {
    echo "$0: ${binaries[$index]} failed" >&2
    exit 1
  }
  if [ -n "$busy_pid" ]; then
    kill "$busy_pid"
    wait "$busy_pid" 2>/dev/null || true
    busy_pid=""
  fi
  nodes=$(awk '/^Total nodes:/ {print $3}' <<<"$output")
  seconds=$(awk '/Total elapsed time:/ {print $NF}' <<<"$output")
  if [ -z "$nodes" ] || [ -z "$seconds" ]; then
    echo "$0: no result from ${binaries[$index]} (mt $3)" >&2
    exit 1
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$round" "${names[$index]}" "$label" "$nodes" "$seconds" "$load" >> "$raw"
  printf '  round %d %-6s mt %-6s: %s nodes, %s s (load %s)\n' "$round" "${names[$index]}" "$3" "$nodes" \
    "$seconds" "$load" >&2
}

echo "load at start: $(cat /proc/loadavg); processors $cores, the busy process on $busy_core" >&2
start_load=$(cat /proc/loadavg)
for ((round = 1; round <= rounds; round++)); do
  round_order "$round"
  for case in "${cases[@]}"; do
    for index in "${order[@]}"; do run_one "$round" "$index" "$case"; done
  done
done
end_load=$(cat /proc/loadavg)
[ -n "$raw_file" ] && cp "$raw" "$raw_file"

echo
echo "bench with \"hash $table_size\" on processors $cores, $rounds rounds; load average at start: $start_load; at end: $end_load"
echo "figures are median [min .. max] over the rounds; a ratio compares runs of one round"
awk -F'\t' -v builds="${names[*]}" "$median_functions"'
  function rate(key) { return seconds[key] > 0 ? nodes[key] / seconds[key] / 1e6 : 0 }
  NR > 1 {
    key = $2 SUBSEP $3 SUBSEP $1
    nodes[key] = $4; seconds[key] = $5
    load[++loads] = $6
    if ($1 > rounds) rounds = $1
  }
  END {
    nb = split(builds, build, " ")
    nc = split("4 5 8 4-busy", label, " ")
    wanted["5"] = "at least 0.90"; wanted["8"] = "at least 0.90"; wanted["4-busy"] = "at least 0.65"
    for (b = 1; b <= nb; b++) {
      printf "\n%s\n  %-9s %-28s %-24s %s\n", build[b], "mt", "nodes/s (M)", "ratio to mt 4", "wanted"
      for (c = 1; c <= nc; c++) {
        n = 0
        for (r = 1; r <= rounds; r++) {
          k = build[b] SUBSEP label[c] SUBSEP r
          four = build[b] SUBSEP "4" SUBSEP r
          if (!(k in nodes) || !(four in nodes) || rate(four) <= 0) continue
          n++
          v_rate[n] = rate(k)
          v_ratio[n] = rate(k) / rate(four)
        }
        name = label[c]; sub(/-busy/, " + busy", name)
        printf "  %-9s %-28s %-24s %s\n", name, show(v_rate, n, "%.2f"), \
          label[c] == "4" ? "1" : show(v_ratio, n, "%.2f"), wanted[label[c]]
      }
    }
    if (nb == 2) {
      printf "\nafter / before node rate, paired by round\n"
      for (c = 1; c <= nc; c++) {
        n = 0
        for (r = 1; r <= rounds; r++) {
          a = build[2] SUBSEP label[c] SUBSEP r
          p = build[1] SUBSEP label[c] SUBSEP r
          if (!(a in nodes) || !(p in nodes) || rate(p) <= 0) continue
          v_rate[++n] = rate(a) / rate(p)
        }
        name = label[c]; sub(/-busy/, " + busy", name)
        printf "  mt %-9s %s\n", name, show(v_rate, n, "%.3f")
      }
    }
    printf "\nload average (1 minute) at the start of each run: %s\n", show(load, loads, "%.2f")
  }
' "$raw"
