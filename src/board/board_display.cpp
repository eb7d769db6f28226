/*
 * Prints boards and moves as text for a person to read. ShowBoard draws the board array to the
 * given stream, ShowMoveFields unpacks a move word through LogPrint, and ShowBitboardPair writes
 * two sets side by side to standard output.
 */
#include "board/board.h"

// Indexed by board code + 6; entry 13 is an empty dark square.
static const char* const board_cells[14] = {"<K>", "<Q>", "<R>", "<B>", "<N>", "<P>", "   ",
                                            "-P-", "-N-", "-B-", "-R-", "-Q-", "-K-", " . "};

void ShowBoard(FILE* stream, Position position) {
  fprintf(stream, "\n       +---+---+---+---+---+---+---+---+\n");
  for (int rank = 7; rank >= 0; rank--) {
    fprintf(stream, "   %2d  ", rank + 1);
    for (int file = 0; file < 8; file++) {
      int code = position.board[rank * 8 + file];
      bool dark = (file & 1) == (rank & 1);
      // Codes -6 to 6 map to entries 0 to 12, and an empty light square lands on 6. Only an empty
      // dark square needs the separate entry 13.
      fprintf(stream, "|%s", board_cells[code == 0 && dark ? 13 : code + 6]);
    }
    fprintf(stream, "|\n       +---+---+---+---+---+---+---+---+\n");
  }
  fprintf(stream, "         a   b   c   d   e   f   g   h\n\n");
}

void ShowMoveFields(const char* label, Move move) {
  LogPrint(4095, "%s  piece=%d, from=%d, to=%d, captured=%d, promote=%d\n", label, MovePiece(move), MoveFrom(move),
           MoveTo(move), MoveCaptured(move), MovePromote(move));
}

// Files run from h down to a, so each picture is a mirror image of ShowBoard's and a1 is at the
// lower right.
void ShowBitboardPair(uint64_t first, uint64_t second) {
  for (int rank = 7; rank >= 0; rank--) {
    for (int file = 7; file >= 0; file--) printf("%s", first >> (rank * 8 + file) & 1 ? "X " : "- ");
    printf("    ");
    for (int file = 7; file >= 0; file--) printf("%s", second >> (rank * 8 + file) & 1 ? "X " : "- ");
    printf("\n");
  }
}
