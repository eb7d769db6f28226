// Opening book and learning: book files, move choice, builder and learning.
#pragma once
#include <cstdint>
#include <cstdio>

struct SearchBlock;

extern FILE* book_bin_handle;
extern FILE* books_bin_handle;
extern FILE* start_book;
extern FILE* bookc_bin_handle;

// Opens the three book files of the book directory and rejects a book.bin of
// an older format.
void OpenBookFiles();
// 1 when a book.bin trailer names version 20.17 or later.
int BookVersionIsUsable(FILE* book);

// 1 when the books give a move for the root: it is left in the block's pv_lines[1].
int ChooseBookMove(SearchBlock* block, int wtm, int root_list_ready);
// Book learning and result learning. mode 0 records a search, 1 learns from
// the book line now, 2 learns the game's result; given 1 takes value as it is.
void LearnBook(SearchBlock* block, int wtm, int value, int depth, int given, int mode);

// Weights of the book move choice.
extern float book_weight_frequency;
extern float book_weight_static;
extern float book_weight_learned;

// Left by the last book probe for book learning.
extern int learn_cluster_offset;
extern int learn_choice_count;
extern uint64_t learn_book_key;
