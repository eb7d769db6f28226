// Book move choice still to be built: the books never offer a move.
#include "book/book.h"

int ChooseBookMove(SearchBlock* block, int wtm, int root_list_ready) { return 0; }
