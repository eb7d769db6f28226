#!/bin/bash
# Matches of Tolven against Debian's chess engines under a real xboard, run
# without a display: several opponents (two of them UCI engines through
# polyglot), an incremental blitz, a longer control, 20 moves in 40 s and a fixed
# time per move (xboard's -searchTime, 1 s and 3 s), pondering off and on, every game from one
# of the opening lines of scripts/openings.pgn (each line played with both
# colours), and a match in the "nocastle" variant from xboard's shuffled
# positions. A few matches run at once. Afterwards every game is listed with its
# ending, and the saved games and xboard's debug log are checked for Tolven's
# faults: false claims, losses on time, illegal moves, moves after its own
# result, crashes, lines an interface reports as errors. An opponent's own
# crash is listed apart. For the fixed-time matches the longest time Tolven
# took for a move is shown, measured by xboard from the move it sent to
# Tolven's answer. Not part of CI: all of it takes about an hour; a pattern
# picks matches by name (e.g. "-st" or "nocastle").
#
# usage: [ENGINE=binary] [THREADS=n] [CORES=list] scripts/xboard-match.sh [blitz games per match] [work directory] [matches at once] [name pattern]
#
# ENGINE plays instead of build/tolven; THREADS gives Tolven that many search
# threads ("mt"); CORES pins xboard and both engines to those processors (a
# taskset list such as 4-7), so that they compete for the same cores.
set -u

games=${1:-12}
here=$(cd "$(dirname "$0")/.." && pwd)
work=${2:-$here/build/xboard-match}
parallel=${3:-6}
pattern=${4:-.}
engine=${ENGINE:-$here/build/tolven}
threads=${THREADS:-}
cores=${CORES:-}
if [[ -n $threads && ! $threads =~ ^[1-8]$ ]] || [[ -n $cores && ! $cores =~ ^[0-9,-]+$ ]]; then
  echo "THREADS must be 1 to 8 and CORES a processor list such as 4-7" >&2
  exit 2
fi
# Every argument of Tolven's is a command; "=" separates the words of one.
engine_command=$engine${threads:+ mt=$threads}
pin=()
[ -n "$cores" ] && pin=(taskset -c "$cores")
openings=$here/scripts/openings.pgn
xboard=/usr/games/xboard
# polyglot and the engines live here
export PATH=/usr/games:$PATH

# The longer control and 3 s a move play a third of the games, 1 s a move half.
long_games=$(( games / 3 > 2 ? games / 3 : 2 ))
half_games=$(( games / 2 > 2 ? games / 2 : 2 ))

# At a fixed time per move the other opponents overstep xboard's limit
# themselves within a few moves, so fairymax plays those matches.
# name | opponent command | UCI (1) or not | games | xboard time, ponder and variant options
# A variant match starts from xboard's own positions, not from the opening lines.
all_matches=(
  "fairymax-1m-ponder|fairymax|0|$long_games|-tc 1 -inc 0.6 -ponder"
  "phalanx-1m-noponder|phalanx -l-|0|$long_games|-tc 1 -inc 0.6 -xponder"
  "hoichess-1m-ponder|hoichess -x|0|$long_games|-tc 1 -inc 0.6 -ponder"
  "toga2-1m-noponder|toga2|1|$long_games|-tc 1 -inc 0.6 -xponder"
  "fairymax-10s-noponder|fairymax|0|$games|-tc 0:10 -inc 0.1 -xponder"
  "hoichess-10s-noponder|hoichess -x|0|$games|-tc 0:10 -inc 0.1 -xponder"
  "phalanx-10s-ponder|phalanx -l-|0|$games|-tc 0:10 -inc 0.1 -ponder"
  "toga2-10s-ponder|toga2|1|$games|-tc 0:10 -inc 0.1 -ponder"
  "glaurung-10s-noponder|glaurung|1|$games|-tc 0:10 -inc 0.1 -xponder"
  "glaurung-10s-ponder|glaurung|1|$games|-tc 0:10 -inc 0.1 -ponder"
  "fairymax-st1-noponder|fairymax|0|$half_games|-searchTime 0:01 -xponder"
  "fairymax-st1-ponder|fairymax|0|$half_games|-searchTime 0:01 -ponder"
  "fairymax-st3-noponder|fairymax|0|$long_games|-searchTime 0:03 -xponder"
  "fairymax-st3-ponder|fairymax|0|$long_games|-searchTime 0:03 -ponder"
  "phalanx-mps-noponder|phalanx -l-|0|$long_games|-mps 20 -tc 0:40 -xponder"
  "sjeng-mps-ponder|sjeng|0|$long_games|-mps 20 -tc 0:40 -ponder"
  "hoichess-mps-ponder|hoichess -x|0|$long_games|-mps 20 -tc 0:40 -ponder"
  "fairymax-nocastle-10s-ponder|fairymax|0|$long_games|-variant nocastle -tc 0:10 -inc 0.1 -ponder"
  "fairymax-nocastle-10s-noponder|fairymax|0|$long_games|-variant nocastle -tc 0:10 -inc 0.1 -xponder"
)
matches=()
for match in "${all_matches[@]}"; do
  [[ ${match%%|*} =~ $pattern ]] && matches+=("$match")
done
if [ ${#matches[@]} -eq 0 ]; then
  echo "no match is named like: $pattern" >&2
  exit 2
fi

for program in "$engine" "$xboard" "$openings" "$(command -v xvfb-run)" "$(command -v polyglot)"; do
  if [ ! -e "$program" ]; then
    echo "missing: $program" >&2
    exit 2
  fi
done
for match in "${matches[@]}"; do
  IFS='|' read -r _ opponent _ <<<"$match"
  if ! command -v "${opponent%% *}" >/dev/null; then
    echo "missing: ${opponent%% *}" >&2
    exit 2
  fi
done

rm -rf "$work"
mkdir -p "$work"

opening_count=$(grep -c '^\[Event ' "$openings")

# The opening file turned to start at the given line, so that the matches
# running at once play different openings.
rotate_openings() {
  awk -v first="$1" -v count="$opening_count" '
    /^\[Event / { game++ }
    { text[game] = text[game] $0 "\n" }
    END { for (i = 0; i < count; i++) printf "%s", text[(first + i) % count + 1] }
  ' "$openings"
}

# Tolven's thinking lines give its own score, as xboard reads it by default.
# xboard stays up after a match without a display: it is ended once it reports
# the final score (or after a generous limit).
run_match() {
  local index=$1 name=$2 opponent=$3 uci=$4 count=$5 options=$6 dir=$work/$2
  mkdir -p "$dir/tolven" "$dir/opponent"
  rotate_openings $((index * 5)) >"$dir/openings.pgn"
  local protocol=() start=()
  [ "$uci" = 1 ] && protocol=(-sUCI)
  [[ $options == *-variant* ]] || start=(-lgf "$dir/openings.pgn" -lgi -2 -rewindIndex "$opening_count")
  # shellcheck disable=SC2086
  setsid "${pin[@]}" xvfb-run -a "$xboard" -fcp "$engine_command" -fd "$dir/tolven" -scp "$opponent" -sd "$dir/opponent" \
    "${protocol[@]}" -matchGames "$count" "${start[@]}" \
    -matchPause 1000 -autoflag $options -saveGameFile "$dir/games.pgn" -noGUI \
    -debug -nameOfDebugFile "$dir/xboard-debug.txt" >"$dir/xboard.txt" 2>&1 &
  local leader=$!
  local limit=$((SECONDS + 900 * count))
  while kill -0 "$leader" 2>/dev/null; do
    if grep -qs "final score" "$dir/xboard.txt" || [ $SECONDS -gt $limit ]; then
      sleep 1
      kill -TERM -- "-$leader" 2>/dev/null
      break
    fi
    sleep 2
  done
  wait "$leader" 2>/dev/null
  echo "   finished $name"
}

index=0
for match in "${matches[@]}"; do
  IFS='|' read -r name opponent uci count options <<<"$match"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
  run_match "$index" "$name" "$opponent" "$uci" "$count" "$options" &
  index=$((index + 1))
done
wait

# One line per game: White, Black, Result and the last comment before the result.
summarise() {
  awk '
    function report() {
      comment = text; sub(/.*\{/, "", comment); sub(/\}.*/, "", comment)
      printf "%s|%s|%s|%s\n", white, black, result, comment
      text = ""
    }
    /^\[White "/ { sub(/^\[White "/, ""); sub(/"\]$/, ""); white = $0; next }
    /^\[Black "/ { sub(/^\[Black "/, ""); sub(/"\]$/, ""); black = $0; next }
    /^\[Result "/ { sub(/^\[Result "/, ""); sub(/"\]$/, ""); result = $0; next }
    /^\[/ { next }
    /^[^[]/ { text = text " " $0 }
    /^$/ && text != "" { report() }
    END { if (text != "") report() }
  ' "$1"
}

failures=0
total=0
opponent_faults=0
declare -A score played_against
for match in "${matches[@]}"; do
  IFS='|' read -r name opponent uci count options <<<"$match"
  dir=$work/$name
  pgn=$dir/games.pgn
  echo "== $name ($opponent, $options)"
  if [ ! -s "$pgn" ]; then
    echo "   no games saved"
    failures=$((failures + 1))
    continue
  fi
  played=0
  while IFS='|' read -r white black result comment; do
    played=$((played + 1))
    if [[ $white == Tolven* ]]; then tolven=white; else tolven=black; fi
    case "$result" in
      1-0) loser=black ;;
      0-1) loser=white ;;
      1/2-1/2) loser= ;;
      *) loser=none ;;
    esac
    verdict=ok
    shopt -s nocasematch
    if [ "$loser" = none ]; then
      verdict="no proper result"
    elif [[ $comment =~ first\ chess\ program ]]; then
      verdict="Tolven crashed or exited"
    elif [[ $comment =~ second\ chess\ program ]]; then
      verdict="opponent's own crash"
    elif [[ $comment =~ false ]]; then
      [ "$loser" = "$tolven" ] && verdict="false claim by Tolven" || verdict="false claim by the opponent"
    elif [[ $comment =~ (flag\ fell|on\ time) ]]; then
      [ "$loser" = "$tolven" ] && verdict="Tolven lost on time" || verdict="the opponent lost on time"
    elif [[ $comment =~ (illegal|invalid) ]]; then
      [ "$loser" = "$tolven" ] && verdict="illegal move by Tolven" || verdict="illegal move by the opponent"
    fi
    shopt -u nocasematch
    case "$verdict" in
      ok) ;;
      *opponent*) opponent_faults=$((opponent_faults + 1)) ;;
      *) failures=$((failures + 1)) ;;
    esac
    case "$result" in
      1/2-1/2) points=1 ;;
      1-0) [ "$tolven" = white ] && points=2 || points=0 ;;
      0-1) [ "$tolven" = black ] && points=2 || points=0 ;;
      *) points=0 ;;
    esac
    # in half points, per opponent
    key=${opponent%% *}
    score[$key]=$(( ${score[$key]:-0} + points ))
    played_against[$key]=$(( ${played_against[$key]:-0} + 1 ))
    printf '   %-20s - %-20s %-8s {%s}  %s\n' "$white" "$black" "$result" "$comment" "$verdict"
  done < <(summarise "$pgn")
  total=$((total + played))
  if [ "$played" -ne "$count" ]; then
    echo "   expected $count games, found $played"
    failures=$((failures + 1))
  fi
  grep -h "final score" "$dir/xboard.txt" | sed 's/^xboard: /   /'
  # Lines of Tolven that an interface takes for a fault.
  faults=$(grep -h "<first : " "$dir/xboard-debug.txt" | grep -ciE "illegal|error|unrecognized|false")
  if [ "$faults" -ne 0 ]; then
    echo "   Tolven lines reporting faults: $faults"
    grep -h "<first : " "$dir/xboard-debug.txt" | grep -iE "illegal|error|unrecognized|false" | head -5 |
      sed 's/^/     /'
    failures=$((failures + 1))
  fi
  if [[ $options =~ -searchTime\ ([0-9]+):([0-9]+) ]]; then
    allowed=$(( (10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}) * 1000 ))
    # From the last line xboard sent Tolven before its move (the opponent's move
    # or "go"; not the setting lines) to Tolven's "move", in xboard's milliseconds.
    read -r answers longest over < <(awk -v allowed="$allowed" '
      /^[0-9]+ >first : / {
        if ($4 !~ /^(ping|time|otime|post|nopost|hard|easy|random|computer|name|rating|level|st|sd|accepted|rejected|new|force|variant|setboard|result)$/) sent = $1
      }
      /^[0-9]+ <first : move / && sent != "" {
        taken = $1 - sent; answers++
        if (taken > longest) longest = taken
        if (taken >= allowed) over++
        sent = ""
      }
      END { printf "%d %d %d\n", answers, longest, over }
    ' "$dir/xboard-debug.txt")
    echo "   Tolven's answers: $answers, the longest ${longest} ms, at or over the ${allowed} ms allowed: $over"
    [ "$over" -ne 0 ] && failures=$((failures + 1))
  fi
  # A result or a resignation of Tolven's ends its play until the next game,
  # set-up, take-back or "go"; a move after it is a fault (not one already
  # sent when the opponent's claim arrived: that comes before the result).
  late_moves=$(awk '
    /^[0-9]+ <first : (1-0|0-1|1\/2-1\/2|resign)/ { ended = 1; next }
    /^[0-9]+ >first : (new|setboard|edit|undo|remove|go)( |$)/ { ended = 0; next }
    /^[0-9]+ <first : move / && ended { count++ }
    END { print count + 0 }
  ' "$dir/xboard-debug.txt")
  if [ "$late_moves" -ne 0 ]; then
    echo "   Tolven's moves after its own result or resignation: $late_moves"
    failures=$((failures + 1))
  fi
  claims=$(grep -h "<first : " "$dir/xboard-debug.txt" | grep -cE "^[0-9]+ <first : (1-0|0-1|1/2-1/2) ")
  offers=$(grep -h "<first : " "$dir/xboard-debug.txt" | grep -c "offer draw")
  hits=$(cat "$dir"/tolven/log.* 2>/dev/null | grep -c "predicted move made.")
  echo "   Tolven's result lines: $claims, draw offers: $offers, predicted moves that arrived while pondering: $hits" \
    "(logged in the slower games only)"
done

echo "== score of Tolven"
for key in "${!score[@]}"; do
  printf '   against %-9s %s / %s\n' "$key" "$(awk -v p="${score[$key]}" 'BEGIN { print p / 2 }')" "${played_against[$key]}"
done
echo "games: $total, Tolven's problems: $failures, opponents' own faults: $opponent_faults (files in $work)"
[ "$failures" -eq 0 ]
