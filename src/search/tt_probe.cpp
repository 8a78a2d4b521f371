// Not built yet: the owner of this file replaces it.
#include "search/tt.h"
Move lookupTableMove(const Position&) { return NoMove; }
