// Not built yet: the owner of this file replaces it.
#include "board/perft.h"
int runPerft(int, char**) { return 1; }
