// Book entry points whose work is still to come; each leaves the engine correct meanwhile.
#include "book/book.h"

// Nothing is learned yet: the book files stay as they are.
void LearnBook(SearchBlock* block, int wtm, int value, int depth, int given, int mode) {}

// Read by the move choice still to come; "mode" and "bookw" set them.
float book_weight_frequency = 1.0f;
float book_weight_static = 0.1f;
float book_weight_learned = 1.0f;
