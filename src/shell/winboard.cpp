// Not built yet: the owner of this file replaces it.
#include "shell/winboard.h"
void handleWinboardLine(const char*) {}
