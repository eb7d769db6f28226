/*
 * Sets a game aside and brings it back by copying the whole search block and the globals that go
 * with it; the two functions must cover the same values, and RestoreGameBoard needs a GameBoard
 * that KeepGameBoard has filled, since it dereferences its block.
 */
#include "driver/driver.h"

void KeepGameBoard(SearchBlock* block, GameBoard* game) {
  game->block = std::make_unique<SearchBlock>(*block);
  game->wtm = wtm;
  game->root_side = engine_state->root_side;
  game->last_mate_value = last_mate_value;
  game->moves_since_book = engine_state->moves_since_book;
  game->prediction = previous_pv;
  CopyBoundedText(game->start_position, start_fen, sizeof game->start_position);
}

void RestoreGameBoard(SearchBlock* block, const GameBoard& game) {
  *block = *game.block;
  wtm = game.wtm;
  engine_state->root_side = game.root_side;
  last_mate_value = game.last_mate_value;
  engine_state->moves_since_book = game.moves_since_book;
  previous_pv = game.prediction;
  CopyBoundedText(start_fen, game.start_position, sizeof start_fen);
}
