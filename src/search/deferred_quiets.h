#pragma once
// Quiet moves generated only when the move loop reaches them. Below the root,
// a node that is not in check starts from its captures; the hash move and the
// killer, when they are quiet, are recognised on the board rather than found
// in a generated list, and the other quiet moves follow once every front move
// has been tried. The loop meets exactly the moves, in exactly the order, that
// generating everything first gives, and reads the same counts: the decisions
// that depend on the number of moves only ask whether it is one, two or more.
#include "board/move.h"
#include "board/position.h"
#include "search/search_stack.h"

// Orders the front of a node's list (the hash move, the captures, the killer)
// and leaves the quiet moves for later when that gives the same sequence;
// returns false, with nothing written, when the node must generate everything
// at once (a pawn about to promote, whose knight promotions join the quiet
// moves, or a full capture part).
template <int Side>
bool orderFrontDeferringQuiets(Position& position, PlyRecord& record, Move hashMove, Move killer);

// Appends the quiet moves a deferred node left out, after its front moves.
template <int Side>
void appendDeferredQuiets(Position& position, PlyRecord& record);

// The move word the generator gives for move when it is among the quiet
// moves of the side to move (not in check, no pawn on its seventh rank with a
// move), else NoMove. move may be anything, a table move from another
// position included.
template <int Side>
Move generatedQuietWord(const Position& position, Move move);

// The number of quiet moves the generator gives, counted up to limit.
template <int Side>
int quietMovesUpTo(const Position& position, int limit);
