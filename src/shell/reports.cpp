// Not built yet: the owner of this file replaces it.
#include "shell/reports.h"
void reportLine(int, int, int, uint32_t, int, int) {}
void reportRootMove(int, int, int, int) {}
void reportProgress(int) {}
