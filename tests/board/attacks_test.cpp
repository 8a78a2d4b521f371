/*
 * Checks the attack, pin, check and mate-in-one queries on small positions. The larger tests walk
 * a table of cases, build each position from a piece list or a FEN text and compare the answer
 * with a fixed value. Queries that could alter the position they are given are also held to
 * leaving it equal to a copy taken beforehand. A mating move that is found is played on another
 * copy and judged there.
 */
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/gamerecord.h"
#include "board/makemove.h"
#include "move_test_support.h"

namespace {

class Attacks : public BoardTest {};

// Touching kings cannot arise in legal play, but a king has to count as an attacker like any other
// piece: on e4 and e5 each is in check from the other.
TEST_F(Attacks, TouchingKingsAreCheckForBothSides) {
    const Position position = fromPieces({"Ke4", "ke5"}, White);
    EXPECT_EQ(inCheck(White, position), 1);
    EXPECT_EQ(inCheck(Black, position), 1);
}

TEST_F(Attacks, SquareAttackedByEachKindOfPiece) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        const char* square;
        int side;   // 1: does Black attack, 2: does White attack
        int expected;
    };
    // Upper-case letters are white pieces, lower-case ones black. Pawn attacks depend on colour:
    // from d5 a black pawn hits c4 and e4, a white one c6 and e6. The rook on e8 is stopped at e5
    // by a piece of either colour.
    const Case cases[] = {
        {"black pawn d5 attacks e4", {"Ka1", "kh8", "pd5"}, "e4", 1, 1},
        {"white pawn d5 does not attack e4", {"Ka1", "kh8", "Pd5"}, "e4", 2, 0},
        {"white pawn d5 attacks e6", {"Ka1", "kh8", "Pd5"}, "e6", 2, 1},
        {"black pawn d5 does not attack c6", {"Ka1", "kh8", "pd5"}, "c6", 1, 0},
        {"knight", {"Ka1", "kh8", "nf3"}, "e1", 1, 1},
        {"queen along a diagonal", {"Ka8", "kh8", "qa5"}, "e1", 1, 1},
        {"rook along a file", {"Ka1", "kh8", "re8"}, "e1", 1, 1},
        {"rook blocked by its own piece", {"Ka1", "kh8", "re8", "be5"}, "e1", 1, 0},
        {"rook blocked by an enemy piece", {"Ka1", "kh8", "re8", "Be5"}, "e1", 1, 0},
        {"bishop does not attack along a file", {"Ka1", "kh8", "be8"}, "e1", 1, 0},
        {"rook does not attack along a diagonal", {"Kh1", "kh8", "ra5"}, "e1", 1, 0},
        {"the attacking king counts", {"Ka1", "kf2"}, "e1", 1, 1},
        {"a king two squares away does not", {"Ka1", "kf3"}, "e1", 1, 0},
    };
    for (const Case& c : cases) {
        const Position position = fromPieces(c.pieces, White);
        EXPECT_EQ(isAttacked(position, squareNamed(c.square), c.side), c.expected) << c.name;
    }
}

TEST_F(Attacks, ExposesOwnKing) {
    struct Case {
        const char* name;
        const char* fen;
        const char* from;
        const char* to;
        int expected;
    };
    // En passant empties two squares at once. In the first case b5xc6 removes the pawns on b5 and
    // c5 together, so the rook on h5 sees the king on a5. In the second only the captured d5 pawn
    // stood between the bishop on b7 and the king on g2. The twice shielded rook may leave e2
    // because the knight on e4 still blocks the file.
    const Case cases[] = {
        {"en passant clears the rank between king and rook", "8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "b5", "c6", 1},
        {"en passant clears the victim's diagonal", "7k/1b6/8/3pP3/8/8/6K1/8 w - d6 0 1", "e5", "d6", 1},
        {"plain pawn push beside the same rook", "8/8/8/KP5r/8/8/8/7k w - - 0 1", "b5", "b6", 1},
        {"pinned rook moves along the pin", "4r2k/8/8/8/8/8/4R3/4K3 w - -", "e2", "e5", 0},
        {"pinned rook leaves the pin", "4r2k/8/8/8/8/8/4R3/4K3 w - -", "e2", "d2", 1},
        {"piece shielded twice", "4r2k/8/8/8/4N3/8/4R3/4K3 w - -", "e2", "d2", 0},
        {"black bishop pinned on a diagonal", "7k/6b1/8/8/8/8/8/B3K3 b - -", "g7", "f6", 0},
        {"black bishop leaves the diagonal", "7k/6b1/8/8/8/8/8/B3K3 b - -", "g7", "h6", 1},
    };
    for (const Case& c : cases) {
        Position position = fromFen(c.fen);
        const Position before = position;
        // The last two arguments are zero for every case, so an en passant capture has to be
        // recognised from the position and not from the move code.
        const Move move = makeMoveCode(squareNamed(c.from), squareNamed(c.to), 0, 0);
        EXPECT_EQ(exposesOwnKing(position.sideToMove, position, move), c.expected) << c.name;
        EXPECT_TRUE(samePosition(position, before)) << c.name << ": board restored";
    }
}

TEST_F(Attacks, CheckInfoNamesTheChecker) {
    struct Case {
        const char* fen;
        int expected;   // a square, 0, or 2 for double check
    };
    // The pawn on d2 attacks e1, but the one on e2 attacks only d1 and f1 and so gives no check.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
        {"4k3/8/8/8/8/5n2/8/4K3 w - -", F3},
        {"4k3/8/8/8/8/8/3p4/4K3 w - -", D2},
        {"4k3/8/8/8/8/8/4p3/4K3 w - -", 0},
        {"4k3/4r3/8/8/8/5n2/8/4K3 w - -", DoubleCheck},
        {"4k3/8/8/b7/8/8/8/4K3 w - -", A5},
        {"3k4/8/8/8/8/8/8/B2RK3 b - -", D1},
    };
    for (const Case& c : cases) EXPECT_EQ(checkInfoFor(fromFen(c.fen)), c.expected) << c.fen;
}

TEST_F(Attacks, DiscoveredAttackerBehindAVacatedSquare) {
    // The knight has left e4; the rook on e1 now sees the king on e8.
    const Position position = fromPieces({"Kg1", "ke8", "Re1", "Bb5"}, White);
    const Bitboard occupied = occupiedSquares(position);
    EXPECT_EQ(discoveredAttacker(White, position.board, occupied, E4, E8, 0), E1);
    // The last argument is the direction the moved piece took. Equal to the direction from the
    // vacated square to the king, it means the piece still blocks the line, so nothing is
    // discovered.
    EXPECT_EQ(discoveredAttacker(White, position.board, occupied, E4, E8, DirectionTable[E4][E8]), 0) << "piece stays on the line";
    EXPECT_EQ(discoveredAttacker(Black, position.board, occupied, E4, E8, 0), 0) << "wrong colour";
    EXPECT_EQ(discoveredAttacker(White, position.board, occupied, F7, E8, 0), 0) << "diagonal holds no bishop";
    EXPECT_EQ(discoveredAttacker(White, position.board, occupied, D7, E8, 0), B5);
}

TEST_F(Attacks, MateInOneTests) {
    struct Case {
        const char* name;
        const char* fen;
        int quick;        // queenContactMate at depth 1
        const char* mate; // rookQueenMate's move; "*" any mate; "" none
    };
    // "*" stands where several moves may mate: with the queen on e5 and a pawn on h6, both Qg7 and
    // Qe8 do. With a knight on e8 guarding g7, taking that knight is the mate, which the quick
    // contact test does not see. In the b2 bishop case the queen leaves d4 and so opens the
    // diagonal that defends her on g7.
    const Case cases[] = {
        {"back-rank rook mate", "6k1/5ppp/8/8/8/8/8/R5K1 w - -", 0, "a1a8"},
        {"king has a flight square", "6k1/5pp1/8/8/8/8/8/R5K1 w - -", 0, ""},
        {"queen lands in front of the king, defended", "6k1/5p1p/7P/4Q3/8/8/8/6K1 w - -", 1, "*"},
        {"a knight covers the landing square", "4n1k1/5p1p/7P/4Q3/8/8/8/6K1 w - -", 0, "e5e8"},
        {"undefended landing square", "6k1/5p1p/8/4Q3/8/8/8/6K1 w - -", 0, ""},
        {"defended through the queen's own square", "6k1/5p1p/8/8/3Q4/8/1B6/6K1 w - -", 1, "*"},
        {"corner king: the queen lands beside it on the edge", "7k/8/5N2/8/8/3Q4/8/6K1 w - -", 1, "*"},
        {"corner king, Black mating", "6k1/8/3q4/8/8/5n2/8/7K b - -", 1, "*"},
        {"no mate while the own king stands in check", "6k1/5ppp/8/8/8/5n2/8/R5K1 w - -", 0, ""},
        {"black queen mates on g2", "6k1/8/8/8/4q3/7p/5P1P/6K1 b - -", 1, "*"},
    };
    for (const Case& c : cases) {
        Position position = fromFen(c.fen);
        const Position before = position;
        const int side = position.sideToMove;
        EXPECT_EQ(queenContactMate(side, position, 1), c.quick) << c.name;
        const Move mate = rookQueenMate(side, position);
        if (std::string(c.mate) == "*") {
            ASSERT_NE(mate, 0) << c.name;
            // Played on a copy, because the deeper test and the final comparison below still need
            // the position before the mate.
            Position after = position;
            uint32_t changed, prior;
            makeMove(after, mate, changed, prior, QueenType);
            // XOR with 3 swaps the side codes 1 and 2, so the defender is the one judged.
            EXPECT_EQ(mateStatus(after, side ^ 3), Checkmated) << c.name << ": " << coordinates(mate);
        } else {
            // No move found is code 0 and becomes an empty string, which matches the "" of cases
            // without a mate.
            EXPECT_EQ(mate ? coordinates(mate) : std::string(), c.mate) << c.name;
        }
        EXPECT_EQ(queenContactMate(side, position, 5), mate != 0 ? 1 : 0) << c.name << ": deep test is the full one";
        EXPECT_TRUE(samePosition(position, before)) << c.name << ": position restored";
    }
}

}  // namespace
