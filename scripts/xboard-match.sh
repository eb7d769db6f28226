#!/bin/bash
# Short matches of Tolven against fairymax under a real xboard, run without a
# display: an incremental and a moves-per-session control, each with
# pondering off and on. Checks every saved game for a proper result, no loss
# on time and no illegal move. Not part of CI: it takes minutes.
#
# usage: scripts/xboard-match.sh [games per match] [work directory]
set -u

games=${1:-2}
here=$(cd "$(dirname "$0")/.." && pwd)
work=${2:-$here/build/xboard-match}
engine=$here/build/tolven
xboard=/usr/games/xboard
opponent=/usr/games/fairymax

for program in "$engine" "$xboard" "$opponent" "$(command -v xvfb-run)"; do
  if [ ! -x "$program" ]; then
    echo "missing: $program" >&2
    exit 2
  fi
done

# name and xboard options of each match
matches=(
  "increment-noponder|-tc 0:30 -inc 0.5 -xponder"
  "increment-ponder|-tc 0:30 -inc 0.5 -ponder"
  "session-noponder|-mps 40 -tc 1 -xponder"
  "session-ponder|-mps 40 -tc 1 -ponder"
)

rm -rf "$work"
mkdir -p "$work"

# xboard stays up after a match without a display: it is ended once it reports
# the final score (or after a generous limit).
run_match() {
  local name=$1 options=$2 dir=$work/$1
  mkdir -p "$dir/tolven" "$dir/fairymax"
  # shellcheck disable=SC2086
  setsid xvfb-run -a "$xboard" -fcp "$engine" -fd "$dir/tolven" -scp "$opponent" -sd "$dir/fairymax" \
    -matchGames "$games" $options -saveGameFile "$dir/games.pgn" -noGUI \
    -debug -nameOfDebugFile "$dir/xboard-debug.txt" >"$dir/xboard.txt" 2>&1 &
  local leader=$!
  local limit=$((SECONDS + 600 * games))
  while kill -0 "$leader" 2>/dev/null; do
    if grep -qs "final score" "$dir/xboard.txt" || [ $SECONDS -gt $limit ]; then
      sleep 1
      kill -TERM -- "-$leader" 2>/dev/null
      break
    fi
    sleep 1
  done
  wait "$leader" 2>/dev/null
}

for match in "${matches[@]}"; do
  run_match "${match%%|*}" "${match#*|}" &
done
wait

# One line per game: White, Black, Result and the last comment before the result.
summarise() {
  awk '
    /^\[White "/ { sub(/^\[White "/, ""); sub(/"\]$/, ""); white = $0; next }
    /^\[Black "/ { sub(/^\[Black "/, ""); sub(/"\]$/, ""); black = $0; next }
    /^\[Result "/ { sub(/^\[Result "/, ""); sub(/"\]$/, ""); result = $0; next }
    /^[^[]/ { text = text " " $0 }
    /^$/ && text != "" {
      comment = text; sub(/.*\{/, "", comment); sub(/\}.*/, "", comment)
      printf "%s|%s|%s|%s\n", white, black, result, comment
      text = ""
    }
    END { if (text != "") { comment = text; sub(/.*\{/, "", comment); sub(/\}.*/, "", comment)
          printf "%s|%s|%s|%s\n", white, black, result, comment } }
  ' "$1"
}

failures=0
total=0
for match in "${matches[@]}"; do
  name=${match%%|*}
  pgn=$work/$name/games.pgn
  echo "== $name (${match#*|})"
  if [ ! -s "$pgn" ]; then
    echo "   no games saved"
    failures=$((failures + 1))
    continue
  fi
  count=0
  while IFS='|' read -r white black result comment; do
    count=$((count + 1))
    verdict=ok
    case "$result" in
      1-0) loser=$black ;;
      0-1) loser=$white ;;
      1/2-1/2) loser= ;;
      *) verdict="no proper result" ;;
    esac
    shopt -s nocasematch
    if [[ $comment =~ illegal ]]; then verdict="illegal move"; fi
    if [[ $comment =~ (on\ time|time\ forfeit|flag) && $loser == Tolven* ]]; then verdict="Tolven lost on time"; fi
    if [[ $comment =~ (crash|exit|disconnect|stalled) ]]; then verdict="engine failure"; fi
    shopt -u nocasematch
    [ "$verdict" = ok ] || failures=$((failures + 1))
    printf '   %-16s - %-16s %-8s {%s}  %s\n' "$white" "$black" "$result" "$comment" "$verdict"
  done < <(summarise "$pgn")
  total=$((total + count))
  if [ "$count" -ne "$games" ]; then
    echo "   expected $games games, found $count"
    failures=$((failures + 1))
  fi
  grep -h "final score" "$work/$name/xboard.txt" | sed 's/^/   /'
  # Lines of the engine that an interface would take for a fault.
  faults=$(grep -h "<first : " "$work/$name/xboard-debug.txt" | grep -ciE "illegal|error|unrecognized")
  if [ "$faults" -ne 0 ]; then
    echo "   engine lines reporting faults: $faults"
    grep -h "<first : " "$work/$name/xboard-debug.txt" | grep -iE "illegal|error|unrecognized" | head -5 | sed 's/^/     /'
    failures=$((failures + 1))
  fi
  hits=$(cat "$work/$name"/tolven/log.* 2>/dev/null | grep -c "predicted move made.")
  echo "   predicted moves that arrived while pondering: $hits"
done

echo "games: $total, problems: $failures (files in $work)"
[ "$failures" -eq 0 ]
