// Not built yet: the owner of this file replaces it.
#include "shell/uci.h"
void answerUciHandshake() {}
void handleUciLine(const char*) {}
