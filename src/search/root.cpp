// Not built yet: the owner of this file replaces it.
#include "search/root.h"
#include "search/root_position.h"
int searchRoot(Position&, int, int) { return 0; }
void initialiseSearchPositions() {}
