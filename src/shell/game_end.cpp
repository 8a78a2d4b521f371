// Not built yet: the owner of this file replaces it.
#include "shell/game_end.h"
void announceGameEnd(const Position&) {}
