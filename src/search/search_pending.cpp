// Search pieces still to be built: no pondering yet.
#include "search/search.h"

int PonderOpponentReply(int wtm) { return 0; }
