// Book entry points whose work is still to come; each leaves the engine correct meanwhile.
#include "book/book.h"

// Nothing is learned yet: the book files stay as they are.
void LearnBook(SearchBlock* block, int wtm, int value, int depth, int given, int mode) {}
