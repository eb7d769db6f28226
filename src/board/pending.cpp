// Board entry points still to be built; each leaves the engine correct meanwhile.
#include "driver/driver.h"

void BuildBitTables() {}
void BuildMagicAttacks() {}
void BuildSquareSets() {}
void DrawHashKeys() {}
void BuildAttackTables() {}

void SetInitialPosition(SearchBlock* block, PlyStatus* status) {
  wtm = 1;
  block->repetition_count[0] = block->repetition_count[1] = 0;
  *status = PlyStatus{0, {3, 3}, 0};
}
