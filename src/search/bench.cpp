// Not built yet: the owner of this file replaces it.
#include "search/bench.h"
int runBench(int, char**) { return 1; }
