// Not built yet: the owner of this file replaces it.
#include "shell/logs.h"
void appendPgn(int) {}
