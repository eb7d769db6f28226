// Annotation: the games of a PGN file replayed, the chosen moves searched and
// compared with the engine's best lines, written as text, HTML or LaTeX.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "driver/commands.h"
#include "driver/driver.h"
#include "eval/eval.h"
#include "search/search.h"
#include "tools/tools.h"

namespace {
enum OutputKind { text_output, html_output, latex_output };
constexpr int max_best_lines = 100;

struct AnnotationRequest {
  OutputKind kind;
  const char* line_end;
  char side_text[token_size];
  int first_move;
  int last_move;
  // The range's "b" marker: the game stops after the first move that gets variations.
  bool stop_at_first_variation;
  int margin;  // centipawns
  int time;    // centiseconds
  int nmoves;
  int saved_depth_limit;
  int saved_fixed_time;
};

// What the searches of one move found; large, so kept out of the stack.
struct MoveAnalysis {
  PvRecord best_lines[max_best_lines];
  int best_values[max_best_lines];
  int best_count;
  PvRecord played_line;
  int played_value;
  bool played_known;
};
MoveAnalysis analysis;

struct GameState {
  FILE* pgn;
  FILE* out;  // null until the first game shows what to annotate
  ReplacementFile replacement;
  char output_name[token_size + 8];
  int side;
  bool annotate_side[2];
  // White's move was followed by variations: black's reply needs its number again.
  bool pending;
};

const char output_extensions[3][6] = {".can", ".html", ".tex"};
const char* const line_ends[3] = {"", "<br>", "\\\\"};

bool IsColourText(const char* text) { return strlen(text) <= 2; }

// The sides a colour text selects (index 1 white); false when it names none.
bool ReadColours(const char* side, bool annotate_side[2]) {
  bool both = strcmp(side, "wb") == 0 || strcmp(side, "bw") == 0;
  annotate_side[1] = both || strcmp(side, "w") == 0;
  annotate_side[0] = both || strcmp(side, "b") == 0;
  return annotate_side[0] || annotate_side[1];
}

// A text of the game as the output shows it literally: a tag must not become markup or a command.
const char* Shown(const AnnotationRequest& request, const char* text) {
  if (request.kind == html_output) return EscapeHtmlText(text);
  if (request.kind == latex_output) return EscapeLatexText(text);
  return text;
}

// The sentence that says which moves are annotated.
const char* DescribeSides(const AnnotationRequest& request) {
  static char text[escaped_text_size + 32];
  const char* side = request.side_text;
  if (!IsColourText(side))
    snprintf(text, sizeof text, "annotating for player %s", Shown(request, side));
  else if (strcmp(side, "bw") == 0 || strcmp(side, "wb") == 0)
    snprintf(text, sizeof text, "annotating both black and white moves.");
  else if (strchr(side, 'b'))
    snprintf(text, sizeof text, "annotating only black moves.");
  else
    snprintf(text, sizeof text, "annotating only white moves.");
  return text;
}

// A move number at text, kept within int like every typed number; end gets what follows.
static bool ReadMoveNumber(const char* text, const char** end, int* number) {
  char* stop;
  long value = strtol(text, &stop, 10);
  if (stop == text) return false;
  *number = static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
  *end = stop;
  return true;
}

void ReadMoveRange(const char* text, AnnotationRequest* request) {
  request->first_move = 1;
  request->last_move = 999;
  const char* dash = strchr(text, '-');
  const char* end;
  if (dash && strchr(dash, 'b')) {
    ReadMoveNumber(text, &end, &request->first_move);
    request->stop_at_first_variation = true;
  } else if (ReadMoveNumber(text, &end, &request->first_move) && *end == '-') {
    if (!ReadMoveNumber(end + 1, &end, &request->last_move)) request->last_move = 999;
  }
}

void WriteGameHeader(const AnnotationRequest& request, FILE* out) {
  const char* end = request.line_end;
  auto shown = [&](const char* text) { return Shown(request, text); };
  if (request.kind == latex_output) {
    fprintf(out, "\\textbf{\\sc %s %s -- %s %s}%s\n", shown(tag_white), shown(tag_white_elo), shown(tag_black),
            shown(tag_black_elo), end);
    fprintf(out, "{\\em %s, %s}%s\n", shown(tag_site), shown(tag_date), end);
    fprintf(out, "{\\small %s, Round: %s}%s\n", shown(tag_event), shown(tag_round), end);
    fprintf(out, "\\begin{mainline}{%s}{Tolven v%s}\n", shown(tag_result), version_text);
    return;
  }
  // Tag pairs as PGN writes them, then shown as the page shows text.
  auto pair = [&](const char* value) { return shown(EscapeTagValue(value)); };
  fprintf(out, "[Event \"%s\"]%s\n", pair(tag_event), end);
  fprintf(out, "[Site \"%s\"]%s\n", pair(tag_site), end);
  fprintf(out, "[Date \"%s\"]%s\n", pair(tag_date), end);
  fprintf(out, "[Round \"%s\"]%s\n", pair(tag_round), end);
  fprintf(out, "[White \"%s\"]%s\n", pair(tag_white), end);
  fprintf(out, "[WhiteElo \"%s\"]%s\n", pair(tag_white_elo), end);
  fprintf(out, "[Black \"%s\"]%s\n", pair(tag_black), end);
  fprintf(out, "[BlackElo \"%s\"]%s\n", pair(tag_black_elo), end);
  fprintf(out, "[Result \"%s\"]%s\n", pair(tag_result), end);
  // Without the set-up no other program can replay the game.
  if (start_fen[0]) WriteSetUpTags(out, start_fen, wtm, end);
  fprintf(out, "[Annotator \"Tolven v%s\"]%s\n", version_text, end);
  fprintf(out, "{%s}%s\n", DescribeSides(request), end);
  fprintf(out, "{using a scoring margin of %s pawns.}%s\n", FormatScoreCompact(request.margin, 1), end);
  fprintf(out, "{search time limit is %s}%s\n%s\n", FormatTimeCompact(request.time), end, end);
}

void WriteGameEnd(SearchBlock* root, const AnnotationRequest& request, const GameState& game) {
  FILE* out = game.out;
  const char* end = request.line_end;
  fprintf(out, "\n       %s %s\n", Shown(request, tag_result), end);
  if (request.kind == html_output) fprintf(out, "%s\n", end);
  if (request.kind != latex_output) return;
  WriteLatexBoardDiagram(root, game.side, out);
  fprintf(out, "\\end{mainline}\n");
  fprintf(out, "\\begin{flushright}{\\small ");
  fprintf(out, "%s%s\n", DescribeSides(request), end);
  fprintf(out, "using a scoring margin of %s pawns.%s\n", FormatScoreCompact(request.margin, 1), end);
  fprintf(out, "search time limit is %s%s\n", FormatTimeCompact(request.time), end);
  fprintf(out, " } \\end{flushright}");
}

// Chooses the sides of this game; false (with its message) ends the command.
bool ChooseSides(const AnnotationRequest& request, GameState* game) {
  const char* side = request.side_text;
  game->annotate_side[0] = game->annotate_side[1] = false;
  // A colour text was checked before the output was made.
  if (IsColourText(side)) return ReadColours(side, game->annotate_side);
  if (strstr(tag_white, side))
    game->annotate_side[1] = true;
  else if (strstr(tag_black, side))
    game->annotate_side[0] = true;
  else
    LogPrint(4095, "Player name doesn't match any PGN name tag, retry\n");
  return game->annotate_side[0] || game->annotate_side[1];
}

int SearchForAnnotation(SearchBlock* root, int side, int root_list_ready) {
  root->ply_status[1] = root->ply_status[0];
  // The board a command shows or writes during the search.
  saved_position = root->position;
  WipeHashTables();
  return DeepenIteratively(side, 4, root_list_ready);
}

bool RemoveRootMove(Move move) {
  EngineState& s = *engine_state;
  for (int i = 0; i < s.root_list_count; i++) {
    if (s.root_list[i].move != move) continue;
    memmove(&s.root_list[i], &s.root_list[i + 1], (s.root_list_count - i - 1) * sizeof s.root_list[0]);
    s.root_list_count--;
    return true;
  }
  return false;
}

// The depth limit of the searches after the first: the first best line's depth.
int FollowingDepthLimit(const AnnotationRequest& request) {
  return analysis.best_count > 0 ? analysis.best_lines[0].path_depth : request.saved_depth_limit;
}

void SearchBestMoves(SearchBlock* root, const AnnotationRequest& request, int side, Move played) {
  EngineState& s = *engine_state;
  int wanted = std::abs(request.nmoves);
  if (wanted > max_best_lines) wanted = max_best_lines;
  while (analysis.best_count < wanted) {
    LogPrint(4095, "\n              Searching all legal moves.");
    LogPrint(4095, "----------------------------------\n");
    int value = SearchForAnnotation(root, side, 1);
    PvRecord& line = analysis.best_lines[analysis.best_count];
    line = root->pv_lines[0];
    analysis.best_values[analysis.best_count++] = value;
    Move best = line.pathl > 0 ? line.path_moves[1] : 0;
    if (best == played && best) {
      analysis.played_line = line;
      analysis.played_value = value;
      analysis.played_known = true;
    }
    if (!RemoveRootMove(best) || s.root_list_count == 0) break;
    if (request.nmoves > 0 && request.margin >= 0 && analysis.played_known &&
        analysis.played_value + request.margin > value)
      break;
    search_depth_limit = FollowingDepthLimit(request);
    s.fixed_move_time = 3 * request.time;
  }
}

void SearchPlayedMove(SearchBlock* root, const AnnotationRequest& request, int side, Move played) {
  EngineState& s = *engine_state;
  LogPrint(4095, "\n              Searching only the move played in game.");
  LogPrint(4095, "--------------------\n");
  forced_root_move = played;
  s.root_list[0] = RootEntry{0, played, 0};
  s.root_list_count = 1;
  search_depth_limit = FollowingDepthLimit(request);
  s.fixed_move_time = search_depth_limit == request.saved_depth_limit ? request.time : 3 * request.time;
  analysis.played_value = SearchForAnnotation(root, side, 1);
  analysis.played_line = root->pv_lines[0];
  analysis.played_known = true;
  forced_root_move = 0;
}

void RestoreSearchSettings(const AnnotationRequest& request) {
  search_depth_limit = request.saved_depth_limit;
  engine_state->fixed_move_time = request.saved_fixed_time;
  engine_state->engine_thinking = 0;
}

void AnalyseMove(SearchBlock* root, const AnnotationRequest& request, int side, Move played) {
  EngineState& s = *engine_state;
  analysis.best_count = 0;
  analysis.played_known = false;
  s.engine_thinking = 1;
  previous_pv.path_depth = 0;
  previous_pv.pathl = 0;
  // The root list is built from ply 1: it must hold this game's status, not the last game's.
  root->ply_status[1] = root->ply_status[0];
  PrepareRootList(side);
  search_depth_limit = request.saved_depth_limit;
  s.fixed_move_time = request.time;
  if (request.nmoves != 0) SearchBestMoves(root, request, side, played);
  if (!analysis.played_known) SearchPlayedMove(root, request, side, played);
  RestoreSearchSettings(request);
}

// Without best lines (nmoves 0) only a negative margin asks for the played line.
bool PlayedMoveFallsShort(const AnnotationRequest& request) {
  const PvRecord& line = analysis.played_line;
  if (line.path_depth <= 1 || line.pathl == 0) return false;
  if (analysis.best_count == 0) return request.margin < 0;
  return analysis.played_value + request.margin < analysis.best_values[0];
}

void WriteLine(SearchBlock* root, const AnnotationRequest& request, FILE* out, int side, const PvRecord& line,
               int value) {
  const char* score = FormatScoreCompact(value, side);
  if (request.kind == latex_output)
    fprintf(out, "   \\begin{variation}\\{%d:%s\\}", line.path_depth, score);
  else
    fprintf(out, "                ({%d:%s}", line.path_depth, score);
  fprintf(out, " %s", FormatVariation(root, side, &line));
  const char* symbol = AnnotateScoreSymbol(value, side, request.kind == html_output, request.kind == latex_output);
  if (request.kind == latex_output)
    fprintf(out, " %s\n   \\end{variation}\n", symbol);
  else
    fprintf(out, " %s)%s\n", symbol, request.line_end);
}

void WriteComparison(SearchBlock* root, const AnnotationRequest& request, GameState* game, Move played) {
  FILE* out = game->out;
  if (game->side) fprintf(out, "%s\n", request.line_end);
  game->pending = game->side != 0;
  if (request.kind == html_output) WriteHtmlBoardDiagram(root, game->side, out);
  if (request.kind == latex_output) WriteLatexBoardDiagram(root, game->side, out);
  WriteLine(root, request, out, game->side, analysis.played_line, analysis.played_value);
  for (int i = 0; i < analysis.best_count; i++)
    if (analysis.best_lines[i].path_moves[1] != played)
      WriteLine(root, request, out, game->side, analysis.best_lines[i], analysis.best_values[i]);
  if (request.kind == html_output) fprintf(out, "<br>\n");
}

// Searches the first moves of the variations that follow the move; returns the next other item.
int SearchSuggestedMoves(SearchBlock* root, const AnnotationRequest& request, GameState* game) {
  EngineState& s = *engine_state;
  int item;
  while ((item = ReadPgnItem(game->pgn, 1)) == 2) {
    char word[command_line_size];
    CopyBoundedText(word, command_line, sizeof word);
    int suggested = ReadMoveToken(root, word, 0, game->side);
    if (suggested <= 0) continue;
    LogPrint(4095, "\n              Searching only the move suggested.");
    LogPrint(4095, "--------------------\n");
    forced_root_move = static_cast<Move>(suggested);
    search_depth_limit = FollowingDepthLimit(request);
    s.fixed_move_time = 3 * request.time;
    s.engine_thinking = 1;
    previous_pv.path_depth = 0;
    previous_pv.pathl = 0;
    int value = SearchForAnnotation(root, game->side, 0);
    forced_root_move = 0;
    RestoreSearchSettings(request);
    const PvRecord& line = root->pv_lines[0];
    if (line.path_depth <= 1 || line.pathl == 0) continue;
    FILE* out = game->out;
    if (game->side && !game->pending) {
      fprintf(out, "%s\n", request.line_end);
      game->pending = true;
    }
    fprintf(out, "                ({suggested %d:%s}", line.path_depth, FormatScoreCompact(value, game->side));
    fprintf(out, " %s", FormatLineMoves(root, game->side, &line, 0));
    fprintf(out, " %s)%s\n",
            AnnotateScoreSymbol(value, game->side, request.kind == html_output, request.kind == latex_output),
            request.line_end);
  }
  return item;
}

void WriteGameMove(GameState* game, const char* san) {
  int number = engine_state->game_move_number;
  if (game->side) {
    fprintf(game->out, "%3d.%8s", number, san);
  } else if (game->pending) {
    fprintf(game->out, "%3d.%s%8s\n", number, "     ...", san);
    // Black's move ends its own line: the next white move needs no fresh start.
    game->pending = false;
  } else {
    fprintf(game->out, "%8s\n", san);
  }
}

// Plays and annotates the moves of one game from the move token in item;
// returns the item that ended the game.
int AnnotateGameMoves(SearchBlock* root, const AnnotationRequest& request, GameState* game, int item) {
  EngineState& s = *engine_state;
  while (item == 0) {
    fflush(game->out);
    char token[command_line_size];
    CopyBoundedText(token, command_line, sizeof token);
    // A pass, written as "read" reads it, is recorded and not annotated.
    bool pass = PlayPassToken(root, token, 0, game->side);
    int read = pass ? 0 : ReadMoveToken(root, token, 0, game->side);
    if (read <= 0 && !pass) break;
    Move move = static_cast<Move>(read);
    char san[token_size];
    CopyBoundedText(san, pass ? "pass" : MoveToSan(root, move, 0, game->side), sizeof san);
    WriteHistoryRecord(2 * s.game_move_number - game->side - 1, san);
    LogPrint(4095, game->side ? "White(%d): %s\n" : "Black(%d): %s\n", s.game_move_number, san);
    WriteGameMove(game, san);

    bool selected = !pass && s.game_move_number >= request.first_move && s.game_move_number <= request.last_move &&
                    game->annotate_side[game->side];
    bool stop_game = false;
    if (selected) {
      AnalyseMove(root, request, game->side, move);
      if (PlayedMoveFallsShort(request)) {
        WriteComparison(root, request, game, move);
        stop_game = request.stop_at_first_variation;
      }
      item = SearchSuggestedMoves(root, request, game);
    } else {
      game->pending = false;
      item = ReadPgnItem(game->pgn, 0);
    }
    if (game->pending && request.kind != latex_output) fprintf(game->out, "%s\n", request.line_end);
    if (!pass) PlayGameMove(root, move, game->side);
    if (!game->side) s.game_move_number++;
    game->side ^= 1;
    wtm = game->side;
    if (stop_game) break;
  }
  return item;
}

// Creates the output, written under a stand-in name until it is complete; false (with its message) when it cannot be.
bool OpenAnnotationOutput(const AnnotationRequest& request, GameState* game) {
  if (RefuseOpenEngineFile(game->output_name, true)) return false;
  if (OpenReplacementFile(&game->replacement, game->output_name) != 0) {
    LogPrint(4095, "unable to open %s for output\n", game->output_name);
    return false;
  }
  game->out = game->replacement.file;
  if (request.kind == html_output) WriteHtmlPageHead(game->output_name, game->out);
  if (request.kind == latex_output) WriteLatexPreamble(game->output_name, game->out);
  return true;
}

// Sets up the game whose tags were just read: its FEN tag's position or the normal start.
void SetUpGameStart(SearchBlock* block) {
  start_fen[0] = 0;
  StartGameRecord();
  SetInitialPosition(block, &block->ply_status[0]);
  if (pgn_fen_tag[0]) {
    // The set-up runs as a command: the game's first move waits in command_line.
    char first_move[command_line_size];
    CopyBoundedText(first_move, command_line, sizeof first_move);
    RunNestedCommand(block, "setboard %s", pgn_fen_tag);
    CopyBoundedText(command_line, first_move, sizeof command_line);
    pgn_fen_tag[0] = 0;
  }
  block->ply_status[1] = block->ply_status[0];
  engine_state->game_move_number = 1;
}

// False, with a message, when the margin or the time is out of range.
bool ReadRequest(AnnotationRequest* request) {
  const char* command = tokens[0];
  request->kind = strcmp(command, "annotateh") == 0 ? html_output
                  : strcmp(command, "annotatet") == 0 ? latex_output
                                                      : text_output;
  request->line_end = line_ends[request->kind];
  CopyBoundedText(request->side_text, tokens[2], sizeof request->side_text);
  ReadMoveRange(tokens[3], request);
  // The margin is compared with scores and the time is tripled for the searches.
  double margin, seconds;
  if (!ReadFractionWithin(tokens[4], -300, 300, "the margin", &margin) ||
      !ReadFractionWithin(tokens[5], 0, clock_limit / 300, "the time", &seconds))
    return false;
  request->margin = static_cast<int>(margin * piece_values[1]);
  request->time = static_cast<int>(seconds * 100);
  request->nmoves = token_count > 6 ? ReadInteger(tokens[6]) : 1;
  if (request->nmoves > max_best_lines) request->nmoves = max_best_lines;
  if (request->nmoves < -max_best_lines) request->nmoves = -max_best_lines;
  return true;
}
}  // namespace

void AnnotateGameFile(SearchBlock* block) {
  token_count = SplitLine(command_line, tokens, " \t;");
  if (token_count < 6) {
    printf("usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n");
    return;
  }
  AnnotationRequest request{};
  if (!ReadRequest(&request)) return;
  char pgn_name[token_size];
  CopyBoundedText(pgn_name, tokens[1], sizeof pgn_name);
  GameState game{};
  game.pgn = OpenFileToRead(pgn_name);
  if (!game.pgn) {
    LogPrint(4095, "unable to open %s for input\n", pgn_name);
    return;
  }
  if (RefuseUnreadableFile(game.pgn)) return;
  snprintf(game.output_name, sizeof game.output_name, "%s%s", pgn_name, output_extensions[request.kind]);
  // A mistyped request must not cost the output of an earlier run: a colour is
  // checked first, and for a player the file waits for a game that shows the player's side.
  bool colours = IsColourText(request.side_text);
  if (colours && !ReadColours(request.side_text, game.annotate_side)) {
    LogPrint(4095, "invalid color specification, retry\n");
    fclose(game.pgn);
    return;
  }
  if (colours && !OpenAnnotationOutput(request, &game)) {
    fclose(game.pgn);
    return;
  }

  EngineState& s = *engine_state;
  request.saved_depth_limit = search_depth_limit;
  request.saved_fixed_time = s.fixed_move_time;
  int saved_swindle = swindle_enabled;
  annotation_active = 1;
  annotated_games_file = game.pgn;
  swindle_enabled = 0;
  ponder_enabled = 0;
  pgn_keep_fen_tag = 1;
  pgn_fen_tag[0] = 0;
  ReadPgnItem(nullptr, 0);
  // A first game without tags carries none of the game the engine had.
  ResetTagsForGame();
  int item = ReadPgnItem(game.pgn, 0);
  // A run that ends in an error leaves an earlier output as it was.
  bool failed = false;
  for (bool first_game = true; item != -1; first_game = false) {
    // A game that ended early leaves the rest of its moves: the next one starts at its tags.
    while (!first_game && item == 0) item = ReadPgnItem(game.pgn, 0);
    ponder_move = 0;
    previous_pv.path_depth = 0;
    previous_pv.pathl = 0;
    analysis.played_line.pathl = 0;
    block->pv_lines[0].pathl = 0;
    block->pv_lines[0].path_depth = 0;
    while (item == 1) item = ReadPgnItem(game.pgn, 0);
    if (item == -1) break;
    // Each game starts from its own FEN tag or from the normal start, never from an earlier game's.
    SetUpGameStart(block);
    // A FEN tag may have set up a position with black to move: its first move gets its number.
    game.side = wtm;
    game.pending = wtm == 0;
    if (!ChooseSides(request, &game)) {
      failed = true;
      break;
    }
    if (!game.out && !OpenAnnotationOutput(request, &game)) break;
    WriteGameHeader(request, game.out);
    item = AnnotateGameMoves(block, request, &game, item);
    WriteGameEnd(block, request, game);
  }
  if (ReportReadFailure(game.pgn)) failed = true;
  if (game.out && failed) {
    AbandonReplacementFile(&game.replacement);
  } else if (game.out) {
    if (request.kind == html_output) WriteHtmlPageTail(game.out);
    if (request.kind == latex_output) WriteLatexDocumentTail(game.out);
    CommitUserFile(&game.replacement);
  }
  annotated_games_file = nullptr;
  fclose(game.pgn);
  pgn_keep_fen_tag = 0;
  pgn_fen_tag[0] = 0;
  swindle_enabled = saved_swindle;
  s.fixed_move_time = 0;
  annotation_active = 0;
  search_depth_limit = request.saved_depth_limit;
}

int RunAnnotateCommand(SearchBlock* block) {
  AnnotateGameFile(block);
  return 1;
}
