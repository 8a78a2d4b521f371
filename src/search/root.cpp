// Not built yet: the owner of this file replaces it.
#include "search/root.h"

int searchRoot(Position&, int, int) { return 0; }
