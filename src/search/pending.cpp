// Search state whose work is still to come; each leaves the engine correct meanwhile.
#include "search/search.h"

// Nothing is pondered yet, so no replies are kept.
Move ponder_replies[ponder_reply_capacity];
int ponder_reply_count = 0;
