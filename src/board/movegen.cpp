// Not built yet: the owner of this file replaces it.
#include "board/movegen.h"
void generateWhiteMoves(Position&, MoveList& l) { l.entry[0] = l.entry[1] = 0; }
void generateBlackMoves(Position&, MoveList& l) { l.entry[0] = l.entry[1] = 0; }
void generateWhiteCaptures(Position&, MoveList& l) { l.entry[0] = l.entry[1] = 0; }
void generateBlackCaptures(Position&, MoveList& l) { l.entry[0] = l.entry[1] = 0; }
void generateWhiteEvasions(Position&, MoveList& l) { l.entry[0] = l.entry[1] = 0; }
void generateBlackEvasions(Position&, MoveList& l) { l.entry[0] = l.entry[1] = 0; }
void generateMoves(int, Position&, MoveList& l) { l.entry[0] = l.entry[1] = 0; }
void generateCaptures(int, Position&, MoveList& l) { l.entry[0] = l.entry[1] = 0; }
void generateEvasions(int, Position&, MoveList& l) { l.entry[0] = l.entry[1] = 0; }
int generateLegalMoves(const Position&, Move*) { return 0; }
