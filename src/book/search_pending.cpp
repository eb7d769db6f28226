// Book move choice still to be built: the books never offer a move.
#include "book/book.h"

int ChooseBookMove(SearchBlock* block, int wtm, int root_list_ready) { return 0; }

int learn_cluster_offset = 0;
int learn_choice_count = 0;
uint64_t learn_book_key = 0;
