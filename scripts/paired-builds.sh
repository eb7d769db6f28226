# Sourced by the speed scripts: the one or two builds they compare, the
# directory they run in, the order of the builds in a round, and the medians.

# take_builds BINARY...: names and binaries (absolute paths) of the builds.
take_builds() {
  names=(before after)
  [ $# -eq 1 ] && names=(build)
  binaries=()
  local binary
  for binary in "$@"; do
    [ -x "$binary" ] || { echo "$0: $binary is not an executable" >&2; exit 2; }
    binaries+=("$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")")
  done
}

# Runs in a fresh directory (the engine writes its log and game files into the
# current one), removed at the end; a script may define before_leaving.
enter_work_directory() {
  work=$(mktemp -d)
  trap 'declare -F before_leaving >/dev/null && before_leaving; rm -rf "$work"' EXIT
  cd "$work"
}

# round_order ROUND: the indexes of the builds in the order they run; the one
# that goes first alternates by round.
round_order() {
  order=(0)
  if [ ${#binaries[@]} -eq 2 ]; then
    if (($1 % 2)); then order=(0 1); else order=(1 0); fi
  fi
}

# awk functions: median(list, n) (also sets low and high) and show(values, n, format).
median_functions='
  function median(list, n,    i, j, v, sorted) {
    for (i = 1; i <= n; i++) sorted[i] = list[i]
    for (i = 2; i <= n; i++) {
      v = sorted[i]
      for (j = i - 1; j >= 1 && sorted[j] > v; j--) sorted[j + 1] = sorted[j]
      sorted[j + 1] = v
    }
    low = sorted[1]; high = sorted[n]
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  # The median and the range of values[1..n] with the format f.
  function show(values, n, f,    m) {
    if (n == 0) return "-"
    m = median(values, n)
    return sprintf(f " [" f " .. " f "]", m, low, high)
  }
'
