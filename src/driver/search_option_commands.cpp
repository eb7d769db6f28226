// The commands that shape the search: extensions, reductions, the null move,
// the draw score, swindle mode, the forced root move, noise and traces.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "driver/commands.h"
#include "search/search.h"

int loading_personality = 0;

int RunNoiseCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  noise <n>\n");
    return 1;
  }
  engine_state->noise_nodes = std::max(ReadInteger(tokens[1]), 0);
  LogPrint(128, "noise level set to %d.\n", engine_state->noise_nodes.load());
  return 1;
}

int RunDrawScoreCommand(SearchBlock* block) {
  if (token_count > 2) {
    printf("usage:  drawscore <n>\n");
    return 1;
  }
  // Beyond a mate score the draw would be preferred to, or feared more than, a mate.
  if (token_count == 2) draw_score_setting = std::clamp(ReadInteger(tokens[1]), -mate_threshold, mate_threshold);
  printf("draw score set to %7.2f pawns.\n", draw_score_setting / 100.0);
  return 1;
}

int RunSwindleCommand(SearchBlock* block) {
  if (token_count >= 2 && strcmp(tokens[1], "on") == 0)
    swindle_enabled = 1;
  else if (token_count >= 2 && strcmp(tokens[1], "off") == 0)
    swindle_enabled = 0;
  else
    printf("usage:  swindle on|off\n");
  return 1;
}

int RunTraceCommand(SearchBlock* block) {
  printf("Sorry, but I can't display traces unless compiled with -DTRACE\n");
  if (token_count < 2) {
    printf("usage:  trace <depth>\n");
    return 1;
  }
  trace_depth_limit = ReadInteger(tokens[1]);
  printf("trace=%d\n", trace_depth_limit);
  return 1;
}

int RunSearchMoveCommand(SearchBlock* block) {
  if (token_count < 2) {
    printf("usage:  search <move>\n");
    return 1;
  }
  Move move = SanToMove(block, tokens[1], 0, wtm, 1, 0);
  if (!move) move = SanToMove(block, tokens[1], 0, wtm ^ 1, 1, 0);
  if (!move) printf("illegal move.\n");
  forced_root_move = move;
  return 1;
}

int RunExtensionsCommand(SearchBlock* block) {
  if (token_count >= 2) {
    // Plies typed as a fraction, kept in quarter plies within one ply.
    double plies = 0;
    if (token_count >= 3 && !ReadFractionClamped(tokens[2], 0, 1, "an extension", &plies)) return 1;
    std::atomic<int>* settings[] = {&extension_check, &extension_onerep, &extension_mate};
    const char* keywords[] = {"check", "onerep", "mate"};
    for (int i = 0; i < 3; i++)
      if (MatchCommandKeyword(keywords[i], tokens[1])) *settings[i] = static_cast<int>(plies * 4);
  }
  if (!loading_personality) {
    LogPrint(1, "one-reply extension..................%4.2f\n", extension_onerep * 0.25);
    LogPrint(1, "in-check extension...................%4.2f\n", extension_check * 0.25);
    LogPrint(1, "mate thrt extension..................%4.2f\n", extension_mate * 0.25);
  }
  return 1;
}

static void ShowReductions(int category) {
  LogPrint(category, "current values are:\n");
  LogPrint(category, "reduce mindepth %3.1f\n", reduction_min_depth * 0.25);
  LogPrint(category, "reduce value    %3.1f\n", reduce_amount * 0.25);
}

int RunReduceCommand(SearchBlock* block) {
  if (token_count < 3) {
    printf("usage:  reduce option value\n");
    printf("current values are:\n");
    printf("reduce mindepth %3.1f\n", reduction_min_depth * 0.25);
    printf("reduce value    %3.1f\n", reduce_amount * 0.25);
    return 1;
  }
  // Negative depths or reductions would extend where the search means to cut;
  // beyond the deepest ply they mean nothing and overflow the depth arithmetic.
  if (MatchCommandKeyword("mindepth", tokens[1])) {
    double plies;
    if (!ReadFractionWithin(tokens[2], 0, max_ply, "the reduction depth", &plies)) return 1;
    reduction_min_depth = static_cast<int>(plies) * 4;
  } else if (MatchCommandKeyword("value", tokens[1])) {
    int amount;
    if (!ReadIntegerWithin(tokens[2], 0, 4 * max_ply, "the reduction", &amount)) return 1;
    reduce_amount = amount;
  }
  ShowReductions(128);
  return 1;
}

int RunSelectiveCommand(SearchBlock* block) {
  if (token_count < 3) {
    LogPrint(128, "usage: selective min max\n");
  } else {
    // -1 turns the null move off; a reduction deeper than the search means nothing.
    int low, high;
    if (!ReadIntegerWithin(tokens[1], -1, max_ply, "the null-move reduction", &low) ||
        !ReadIntegerWithin(tokens[2], -1, max_ply, "the null-move reduction", &high))
      return 1;
    null_reduction_min = 4 * low + 4;
    null_reduction_max = 4 * high + 4;
  }
  if (!loading_personality) {
    if (null_reduction_min + null_reduction_max == 0)
      LogPrint(128, "null move disabled.\n");
    else
      LogPrint(128, "null depth set to %d/%d (min/max)\n", null_reduction_min / 4 - 1, null_reduction_max / 4 - 1);
  }
  return 1;
}
