// Stand-ins for board and tool entry points that are still being built, so
// that the driver links meanwhile. Weak: the real definitions replace them.
#include "driver/driver.h"
#include "tools/tools.h"

// A weak definition gives way at link time to an ordinary one of the same name, without a
// duplicate-symbol error.
#define STAND_IN __attribute__((weak))

STAND_IN char start_fen[256];
STAND_IN uint64_t perft_count;

// Does nothing, so after an edit just the board array has changed.
STAND_IN void RebuildBitboards(SearchBlock* block, PlyStatus* status) {}
STAND_IN void LoadFenPosition(SearchBlock* block, PlyStatus* status, int field_count, const char* const* fields,
                              int stored_start) {}
// FinishEditing takes a nonzero result as illegal, so with this definition it refuses no position.
STAND_IN int CheckPositionLegal(SearchBlock* block) { return 0; }
STAND_IN void PlayMove(SearchBlock* block, int ply, Move move, int side) {}
STAND_IN void TakeBackMove(SearchBlock* block, int ply, Move move, int side) {}
// Hands back the list pointer it was given, with nothing written to the list; the two generators
// below do the same.
STAND_IN Move* ListCaptures(SearchBlock* block, int ply, int side, Move* list) { return list; }
STAND_IN Move* ListQuietMoves(SearchBlock* block, int ply, int side, Move* list) { return list; }
STAND_IN Move* ListEvasions(SearchBlock* block, int ply, int side, Move* list) { return list; }
STAND_IN int SideAttacksSquare(SearchBlock* block, int square, int side) { return 0; }
STAND_IN void ShowBoard(FILE* stream, Position position) {}
STAND_IN void VerifyPositionRecord(SearchBlock* block, Move move, const char* label) {}
STAND_IN void RunPerft(SearchBlock* block, int ply, int depth, int side) {}
