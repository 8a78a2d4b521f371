/*
 * Checks the FEN reader and writer together: what is accepted, how faulty text is repaired, and
 * which position fields result. Table cases are parsed and then compared as rewritten text or
 * field by field, and random text is held to the same consistency rules. The reader takes an
 * explicit length, which the parse helper supplies from the string and some tests set by hand. The
 * last test covers the wrapper that also stores the start of the game.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/keys.h"
#include "board/position.h"
#include "position_checks.h"
#include "eval/tables.h"
#include "shell/engine_state.h"

namespace {

class Fen : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests can share the tables without
    // building them again.
    static void SetUpTestSuite() {
        buildEvalTables();
        keyRandom();
    }
};

int parse(Position& p, const std::string& text) { return parseFen(p, text.c_str(), static_cast<int>(text.size())); }

struct RoundTrip {
    const char* name;
    const char* fen;
    const char* written;   // nullptr: rejected
};

TEST_F(Fen, ReadsAndWritesBack) {
    // Squares are read from a8 towards h1, so the first of several surplus pieces wins: the king
    // on a1 stays and the one on e1 is dropped, and the pawn on a2 is the ninth after the eight on
    // rank 3. A dropped piece still uses up its square, which is why the king behind the a8 pawn
    // remains on e8. Blanks and unknown letters inside the board use none.
    const RoundTrip cases[] = {
        {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
        {"move counters are ignored, ep written as -", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"},
        {"missing h1 rook keeps only the queenside right", "r3k2r/8/8/8/8/8/8/R3K3 w KQkq -",
         "r3k2r/8/8/8/8/8/8/R3K3 w Qkq -"},
        {"rights without their rooks are dropped", "r3k3/8/8/8/8/8/8/4K3 b KQkq -", "r3k3/8/8/8/8/8/8/4K3 b q -"},
        {"king off its square loses both rights", "r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", "r3k2r/8/8/8/8/8/8/R2K3R w kq -"},
        {"only the kingside right", "4k3/8/8/8/8/8/8/4K2R w K -", "4k3/8/8/8/8/8/8/4K2R w K -"},
        {"blanks and stray letters inside the board", "r3 k2r/8/8/8/8/8/8/R3x K2R w KQkq -",
         "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
        {"pawn on the 8th rank dropped, its square counted", "P3k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - -"},
        {"pawn on the 1st rank dropped", "4k3/8/8/8/8/8/8/P3K3 b - -", "4k3/8/8/8/8/8/8/4K3 b - -"},
        {"second king ignored", "4k3/8/8/8/8/8/8/K3K3 w - -", "4k3/8/8/8/8/8/8/K7 w - -"},
        {"nine pawns: the ninth is dropped", "4k3/8/8/8/8/PPPPPPPP/P7/4K3 w - -", "4k3/8/8/8/8/PPPPPPPP/8/4K3 w - -"},
        {"slash ends a short rank", "4k3/3/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - -"},
        {"state reading stops at a semicolon", "r3k2r/8/8/8/8/8/8/R3K2R w ;KQkq", "r3k2r/8/8/8/8/8/8/R3K2R w - -"},
        {"empty board: no kings", "8/8/8/8/8/8/8/8 w - -", nullptr},
        {"no black king", "8/8/8/8/8/8/8/4K3 w - -", nullptr},
        {"fewer than 64 squares", "4k3/8/8/8 w - -", nullptr},
        {"no side to move", "4k3/8/8/8/8/8/8/4K3", nullptr},
        {"no side to move, only castling", "4k3/8/8/8/8/8/8/4K2R K", nullptr},
        {"side not to move is in check", "4k3/4R3/8/8/8/8/8/4K3 w - -", nullptr},
        {"side to move may be in check", "4k3/4R3/8/8/8/8/8/4K3 b - -", "4k3/4R3/8/8/8/8/8/4K3 b - -"},
        {"empty text", "", nullptr},
    };
    for (const RoundTrip& c : cases) {
        Position p;
        const int accepted = parse(p, c.fen);
        // The integer result is compared with a bool, so acceptance must be exactly 1. A failure
        // here ends the whole test, as the position could not be relied on further down.
        ASSERT_EQ(accepted, c.written != nullptr) << c.name;
        if (!accepted) continue;
        EXPECT_EQ(fenOf(p), c.written) << c.name;
        // The rewritten text alone might not reveal a piece list that disagrees with the board.
        EXPECT_TRUE(recordAgreesWithBoard(p)) << c.name;
    }
}

struct StateCase {
    const char* name;
    const char* fen;
    // The last two are masks of lost castling rights, not of held ones: 0 keeps both, 3 has lost
    // both.
    int side, ply, ep, whiteLost, blackLost;
};

TEST_F(Fen, ReadsTheState) {
    // The writer puts "-" for the en passant square even when one was read, so only a direct look
    // at the fields can check it. The square is kept when the pawn that just passed over it stands
    // there: d6 with a black pawn on d5 and White to move. Ply follows from the side to move
    // alone, so "b - - 12 40" still gives 2.
    const StateCase cases[] = {
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", White, 1, NoEpSquare, 0, 0},
        {"black to move is ply 2, ep e3", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", Black, 2, E3, 0, 0},
        {"ep without castling", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", White, 1, D6, 3, 3},
        {"full-move number does not reach ply", "4k3/8/8/8/8/8/8/4K3 b - - 12 40", Black, 2, NoEpSquare, 3, 3},
        {"ep square no pawn passed over is dropped", "4k3/8/8/8/8/8/8/4K3 w - e6", White, 1, NoEpSquare, 3, 3},
        {"ep square on the wrong side's rank is dropped", "4k3/8/8/8/4P3/8/8/4K3 w - e3", White, 1, NoEpSquare, 3, 3},
        {"ep square still occupied is dropped", "4k3/8/4p3/4p3/8/8/8/4K3 w - e6", White, 1, NoEpSquare, 3, 3},
        {"only the queenside rights", "r3k2r/8/8/8/8/8/8/R3K2R b Qq -", Black, 2, NoEpSquare, KingsideLost, KingsideLost},
    };
    for (const StateCase& c : cases) {
        Position p;
        ASSERT_TRUE(parse(p, c.fen)) << c.name;
        EXPECT_EQ(p.sideToMove, c.side) << c.name;
        EXPECT_EQ(p.ply, c.ply) << c.name;
        // Stays 1 even when Black is to move and ply is already 2.
        EXPECT_EQ(p.irreversiblePly, 1) << c.name;
        EXPECT_EQ(p.epSquare, c.ep) << c.name;
        EXPECT_EQ(p.whiteCastleLost, c.whiteLost) << c.name;
        EXPECT_EQ(p.blackCastleLost, c.blackLost) << c.name;
        EXPECT_EQ(p.lockKey, 0u) << c.name;
        EXPECT_EQ(p.indexKey, 0u) << c.name;
    }
}

// Castling moves the rook of slot 12 (long) or 13 (short), so a granted right
// must leave the corner rook in that slot however the rooks were placed.
TEST_F(Fen, CastlingRightsPutCornerRooksInTheirSlots) {
    // Rooks take slots in reading order. With rooks on c3, d2 and a1, the a1 rook comes third and
    // lands in a pawn slot, so granting the queenside right has to bring it into slot 12 while d2
    // stays in 13. A lone rook on h1 starts in 12 and has to move to 13.
    struct Case {
        const char* name;
        const char* fen;
        int queenside, kingside;   // expected white slots 12 and 13 (0: not checked)
    } cases[] = {
        {"lone h1 rook placed into slot 12 moves to 13", "4k3/8/8/8/8/8/8/4K2R w KQ -", 0, H1},
        {"lone h1 rook, letters in the other order", "4k3/8/8/8/8/8/8/4K2R w QK -", 0, H1},
        {"rook on d2 placed before the a1 rook", "4k3/8/8/8/8/8/3R4/R3K3 w Q -", A1, D2},
        {"third rook in a pawn slot on the corner", "4k3/8/8/8/8/2R5/3R4/R3K3 w Q -", A1, D2},
        {"both corners", "4k3/8/8/8/8/8/8/R3K2R w KQ -", A1, H1},
    };
    for (const auto& c : cases) {
        Position p;
        ASSERT_TRUE(parse(p, c.fen)) << c.name;
        if (c.queenside) {
            EXPECT_EQ(p.whitePieces[QueensideRookSlot], c.queenside) << c.name;
        }
        if (c.kingside) {
            EXPECT_EQ(p.whitePieces[KingsideRookSlot], c.kingside) << c.name;
        }
        EXPECT_TRUE(recordAgreesWithBoard(p)) << c.name;
    }
    // Black uses the same slot numbers in its own list.
    Position black;
    ASSERT_TRUE(parse(black, "r3k2r/8/8/8/8/8/8/4K3 w kq -"));
    EXPECT_EQ(black.blackPieces[QueensideRookSlot], A8);
    EXPECT_EQ(black.blackPieces[KingsideRookSlot], H8);
}

// A caller may pass the live position directly, so a refused text must not leave it half
// overwritten.
TEST_F(Fen, RejectionLeavesTheDestinationUntouched) {
    Position p;
    setStartPosition(p);
    const Position before = p;
    EXPECT_EQ(parse(p, "8/8/8/8/8/8/8/8 w - -"), 0);
    EXPECT_TRUE(samePosition(p, before));
}

TEST_F(Fen, StopsAtTheGivenLength) {
    // The board part takes 19 characters, the blank is the 20th and the side letter the 21st. A
    // length of 18 therefore ends after the king on e1, with 61 squares read.
    const std::string text = "4k3/8/8/8/8/8/8/4K3 w - -";
    Position p;
    // Cut inside the last rank: fewer than 64 squares within the length.
    EXPECT_EQ(parseFen(p, text.c_str(), 18), 0);
    // Cut before the side: the board is whole but no side is given.
    EXPECT_EQ(parseFen(p, text.c_str(), 20), 0);
    // The side letter is the last thing required; castling and en passant fields may be absent.
    EXPECT_EQ(parseFen(p, text.c_str(), 21), 1);
    EXPECT_EQ(parseFen(p, text.c_str(), -5), 0);
    EXPECT_EQ(parseFen(p, nullptr, 10), 0);
    // A zero byte ends the text even when the length says more.
    const char withZero[] = "4k3/8/8/8/8/8/8/4K3 \0w - -";
    // The size counts the zero byte and the text behind it, so a reader that went past the zero
    // would find "w" and accept.
    EXPECT_EQ(parseFen(p, withZero, static_cast<int>(sizeof withZero)), 0);
}

// Random text, including every byte value, read from a buffer of exactly its
// length: whatever is accepted must be a consistent record with both kings.
TEST_F(Fen, AnyTextGivesAConsistentRecordOrNone) {
    // The fixed seed makes a failing text come up again on the next run.
    std::mt19937 random(20261222);
    const std::string alphabet = "PBNRQKpbnrqk12345678/ wb-KQkqaeh36;";
    int accepted = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const int length = static_cast<int>(random() % 90);
        // There is no terminating zero, so the reader has only the length to stop it; a length of
        // 0 gives an empty buffer.
        std::vector<char> buffer(static_cast<size_t>(length));
        for (char& c : buffer)
            c = random() % 8 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        Position p;
        if (!parseFen(p, buffer.data(), length)) continue;
        ++accepted;
        ASSERT_TRUE(recordAgreesWithBoard(p)) << std::string(buffer.begin(), buffer.end());
        ASSERT_NE(p.whitePieces[KingSlot], EmptySlot);
        ASSERT_NE(p.blackPieces[KingSlot], EmptySlot);
        Position again;
        // The random text cannot be compared with the output, since reading may repair it. Instead
        // the written form must be accepted and must come out the same when written again.
        ASSERT_TRUE(parse(again, fenOf(p))) << fenOf(p);
        EXPECT_EQ(fenOf(again), fenOf(p));
    }
    // Guards against an empty success: if every text were rejected, the checks in the loop would
    // never run.
    EXPECT_GT(accepted, 0);
}

TEST_F(Fen, SetFromFenStoresTheGameStart) {
    Position destination;
    setStartPosition(destination);
    const Position start = destination;
    ASSERT_EQ(setFromFen(destination, "4k3/8/8/8/8/8/8/4K3 b - -", 25), 1);
    EXPECT_EQ(fenOf(destination), "4k3/8/8/8/8/8/8/4K3 b - -");
    // takeBack replays the recorded moves from gameStartPosition, so it has to follow every newly
    // set position.
    EXPECT_TRUE(samePosition(gameStartPosition, destination));
    // A rejected text returns 0 and keeps the position set just before.
    EXPECT_EQ(setFromFen(destination, "garbage", 7), 0);
    EXPECT_EQ(fenOf(destination), "4k3/8/8/8/8/8/8/4K3 b - -");
    // Shows that the destination really moved away from the ordinary start position.
    EXPECT_FALSE(samePosition(destination, start));
}

}  // namespace
