// Entry points whose evaluation work is still to come; each leaves the engine correct meanwhile.
#include "eval/eval.h"

void BuildEvalSets() {}
void BuildPawnRaceSets() {}
void MirrorBlackTables() {}
