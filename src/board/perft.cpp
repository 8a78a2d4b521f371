// Perft: counting the leaves of the legal move tree, for checking the
// generators and move making against known counts and for measuring them.
#include "board/perft.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/colour.h"
#include "board/geometry.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position_tail.h"

namespace {

// A pawn move onto the last rank counts once for every piece it may become.
constexpr int PromotionPieces[4] = {QueenType, RookType, BishopType, KnightType};

// Makes move in place with each of its first choices of promotion piece in
// turn, adds what count finds below it, and takes the move back.
template <typename Count>
uint64_t countBelowEachChoice(Position& position, Move move, int choices, Count count) {
    uint64_t nodes = 0;
    for (int k = 0; k < choices; ++k) {
        PositionTail tail;
        saveTail(position, tail);
        uint32_t changed, prior;
        makeMove(position, move, changed, prior, PromotionPieces[k]);
        nodes += count(position);
        restoreSquares(position, changed, prior);
        restoreTail(position, tail);
    }
    return nodes;
}

bool isPromotion(const Position& position, Move move) {
    if (isCastling(move) || (position.board[moveFrom(move)] & 7) != PawnType) return false;
    const int rank = RankOf[moveTo(move)];
    return rank == 8 || rank == 1;
}

// Calls visit(move, promotionPiece, after) for every legal move of Side, once
// per piece a promotion may make, with the position after it.
template <int Side, typename Visit>
void forEachLegalChoice(const Position& position, Visit visit) {
    MoveList list;
    list.checkInfo() = inCheck(Side, position);
    Position work = position;
    generateMoves(Side, work, list);
    forEachMove(list, [&](Move move) {
        const int choices = isPromotion(position, move) ? 4 : 1;
        for (int k = 0; k < choices; ++k) {
            Position after = position;
            uint32_t changed, prior;
            makeMove(after, move, changed, prior, PromotionPieces[k]);
            if (inCheck(Side, after)) return;   // the promoted piece does not change legality
            visit(move, PromotionPieces[k], after);
        }
    });
}

template <int Side>
uint64_t countByCopy(const Position& position, int depth) {
    uint64_t nodes = 0;
    forEachLegalChoice<Side>(position, [&](Move, int, const Position& after) {
        nodes += depth <= 1 ? 1 : countByCopy<Side ^ 3>(after, depth - 1);
    });
    return nodes;
}

// Legality tested before the move, as the search does it: evasions when in
// check, otherwise the square test for king moves and the pin test for the
// rest; moves are made and taken back in place.
template <int Side>
uint64_t countBySearchPath(Position& position, int depth) {
    MoveList list;
    const int checkInfo = checkInfoOfSide(Side, position);
    list.checkInfo() = checkInfo;
    if (checkInfo) generateEvasions(Side, position, list);
    else generateMoves(Side, position, list);
    uint64_t nodes = 0;
    forEachMove(list, [&](Move move) {
        if (!checkInfo) {
            const bool kingMove = moveSlot(move) == KingSlot;
            if (kingMove ? isAttacked(position, moveTo(move), Side) : exposesOwnKing(Side, position, move)) return;
        }
        const int choices = isPromotion(position, move) ? 4 : 1;
        if (depth <= 1) {
            nodes += choices;
            return;
        }
        nodes += countBelowEachChoice(position, move, choices,
                                      [depth](Position& after) { return countBySearchPath<Side ^ 3>(after, depth - 1); });
    });
    return nodes;
}

// What the fast counter needs to know about the mover's king before looking
// at its moves: the checkInfo value and the own pieces pinned against it.
struct KingLines {
    int checkInfo;
    int pinCount;
    Bitboard pinnedSquares;
    int pinned[8];      // squares of pinned own pieces
    int pinStep[8];     // the step from the king towards each of them
};

template <int Side>
KingLines kingLines(const Position& position) {
    using C = Colour<Side>;
    using E = Colour<Side ^ 3>;
    const uint8_t* board = position.board;
    const int king = C::kingSquare(position);
    const Bitboard occupied = occupiedSquares(position);
    KingLines lines;
    lines.pinCount = 0;
    lines.pinnedSquares = 0;
    int checker = 0, checkers = 0;
    constexpr int behind = -E::forward;   // an enemy pawn checks from diagonally in front of the king
    if (board[king + behind - 1] == E::pawn) checker = king + behind - 1, ++checkers;
    if (board[king + behind + 1] == E::pawn) checker = king + behind + 1, ++checkers;
    if (KnightTargets[king] & sideSquares<E::side>(position))
        for (int step : KnightSteps)
            if (board[king + step] == E::knight) checker = king + step, ++checkers;
    // A line with no enemy piece on it holds neither a check nor a pin.
    const Bitboard enemy = sideSquares<E::side>(position);
    auto line = [&]<int Step>() {
        constexpr int slider = Step == 1 || Step == -1 || Step == 10 || Step == -10 ? E::rook : E::bishop;
        if (!(Rays.squares[bitboard_tables::lineIndex(Step)][king] & enemy)) return;
        const int square = firstOccupied<Step>(occupied, king);
        int code = board[square];
        if (code == slider || code == E::queen) {
            checker = square;
            ++checkers;
            return;
        }
        if (!C::isOwn(code)) return;
        code = board[firstOccupied<Step>(occupied, square)];
        if (code == slider || code == E::queen) {
            lines.pinned[lines.pinCount] = square;
            lines.pinStep[lines.pinCount] = Step;
            lines.pinnedSquares |= SquareMask[square];
            ++lines.pinCount;
        }
    };
    // In the order of QueenSteps, which is the order of the pins.
    [&]<int... Steps>() { (line.template operator()<Steps>(), ...); }.template operator()<1, -1, 9, -9, -10, 10, -11, 11>();
    lines.checkInfo = checkers > 1 ? DoubleCheck : checker;
    return lines;
}

// Whether a generated move of Side leaves its king safe, the king not being in
// check: king moves by the square test, pinned pieces only along their line,
// en-passant captures by the full line test (two pieces leave the rank).
template <int Side>
bool legalFromLines(Position& position, const KingLines& lines, Move move) {
    using C = Colour<Side>;
    const int to = moveTo(move);
    if (moveSlot(move) == KingSlot) return isAttacked(position, to, Side) == 0;
    const int from = moveFrom(move);
    if (SquareMask[from] & lines.pinnedSquares)
        for (int k = 0; k < lines.pinCount; ++k)
            if (lines.pinned[k] == from) return DirectionTable[to][C::kingSquare(position)] == lines.pinStep[k];
    if (to == position.epSquare && position.board[from] == C::pawn) return exposesOwnKing(Side, position, move) == 0;
    return true;
}

// Pawn moves onto the last rank count once per piece.
template <int Side>
int choicesOf(const Position& position, Move move) {
    constexpr int lastRank = Side == White ? 8 : 1;
    if (RankOf[moveTo(move)] != lastRank) return 1;
    return moveSlot(move) == KingSlot || position.board[moveFrom(move)] != Colour<Side>::pawn ? 1 : 4;
}

// The leaves of a position not in check, counted from its generated list.
// With no pin, no en-passant square and no capture moved on into the quiet
// part, only the king's moves (castling first in the quiet part, the king's
// own moves last in either part) need a test, and only the capture part holds
// promotions; the quiet moves between count one each.
template <int Side>
int countLeaves(Position& position, const KingLines& lines, const MoveList& list) {
    int leaves = 0;
    if (lines.pinCount != 0 || position.epSquare != NoEpSquare || list.captureCount() >= MaxCaptures) {
        forEachMove(list, [&](Move move) {
            if (legalFromLines<Side>(position, lines, move)) leaves += choicesOf<Side>(position, move);
        });
        return leaves;
    }
    auto kingMoveLegal = [&](Move move) { return isAttacked(position, moveTo(move), Side) == 0 ? 1 : 0; };
    for (int k = 1; k <= list.captureCount(); ++k) {
        const Move move = list.capture(k);
        leaves += moveSlot(move) == KingSlot ? kingMoveLegal(move) : choicesOf<Side>(position, move);
    }
    int first = 1, last = list.quietCount();
    for (; first <= last && moveSlot(list.quiet(first)) == KingSlot; ++first) leaves += kingMoveLegal(list.quiet(first));
    for (; last >= first && moveSlot(list.quiet(last)) == KingSlot; --last) leaves += kingMoveLegal(list.quiet(last));
    return leaves + (last - first + 1);
}

// The fast counter: legality decided from the king's lines before any move is
// made, the last ply counted from the move list without making its moves, and
// the other moves made and taken back in place.
template <int Side>
uint64_t countFast(Position& position, int depth) {
    MoveList list;
    const KingLines lines = kingLines<Side>(position);
    list.checkInfo() = lines.checkInfo;
    if (lines.checkInfo) generateEvasions(Side, position, list);   // evasions are legal as generated
    else generateMoves(Side, position, list);
    if (depth <= 1) {
        if (!lines.checkInfo) return static_cast<uint64_t>(countLeaves<Side>(position, lines, list));
        int leaves = 0;
        forEachMove(list, [&](Move move) { leaves += choicesOf<Side>(position, move); });
        return static_cast<uint64_t>(leaves);
    }
    uint64_t nodes = 0;
    forEachMove(list, [&](Move move) {
        if (!lines.checkInfo && !legalFromLines<Side>(position, lines, move)) return;
        const int choices = choicesOf<Side>(position, move);
        nodes += countBelowEachChoice(position, move, choices,
                                      [depth](Position& after) { return countFast<Side ^ 3>(after, depth - 1); });
    });
    return nodes;
}

int coordinateText(char* out, const Position& position, Move move, int promotionPiece) {
    int from = moveFrom(move);
    if (isCastling(move)) from = moveTo(move) < A7 ? E8 : E1;
    char* end = writeSquare(writeSquare(out, from), moveTo(move));
    if (isPromotion(position, move)) *end++ = "..pbnrqk"[promotionPiece];
    *end = 0;
    return static_cast<int>(end - out);
}

}  // namespace

uint64_t perftCount(const Position& position, int depth) {
    if (depth <= 0) return 1;
    Position work = position;
    return work.sideToMove == White ? countFast<White>(work, depth) : countFast<Black>(work, depth);
}

uint64_t perftCopyCount(const Position& position, int depth) {
    if (depth <= 0) return 1;
    return position.sideToMove == White ? countByCopy<White>(position, depth) : countByCopy<Black>(position, depth);
}

uint64_t perftSearchPathCount(Position& position, int depth) {
    if (depth <= 0) return 1;
    return position.sideToMove == White ? countBySearchPath<White>(position, depth)
                                        : countBySearchPath<Black>(position, depth);
}

int runPerft(int argc, char** argv) {
    const int depth = argc >= 3 ? std::atoi(argv[2]) : 0;
    if (depth < 1 || depth > MaxPerftDepth) {
        std::fprintf(stderr, "usage: %s perft DEPTH(1..%d) [FEN fields...]\n", argv[0], MaxPerftDepth);
        return 1;
    }
    Position root;
    if (argc > 3) {
        std::string fen;
        for (int k = 3; k < argc; ++k) fen += std::string(k > 3 ? " " : "") + argv[k];
        if (!parseFen(root, fen.c_str(), static_cast<int>(fen.size()))) {
            std::fprintf(stderr, "rejected FEN: %s\n", fen.c_str());
            return 1;
        }
    } else {
        setStartPosition(root);
    }

    uint64_t total = 0;
    auto report = [&](Move move, int promotionPiece, const Position& after) {
        const uint64_t nodes = perftCount(after, depth - 1);
        char text[8];
        coordinateText(text, root, move, promotionPiece);
        std::printf("%s: %llu\n", text, static_cast<unsigned long long>(nodes));
        total += nodes;
    };
    if (root.sideToMove == White) forEachLegalChoice<White>(root, report);
    else forEachLegalChoice<Black>(root, report);
    std::printf("Nodes searched: %llu\n", static_cast<unsigned long long>(total));
    std::fflush(stdout);
    return 0;
}
