/*
 * Checks how makeMove changes a position and what it reports back: the new board, castling rights
 * and en-passant square, a move class, and two packed lists of changed squares and their prior
 * contents. The main table gives a position and a move for each rule and compares the result as
 * FEN, then takes the move back with restoreSquares. A second table follows the piece lists, whose
 * slot numbers are part of a move code. The last test makes a move onto a king, which ends the
 * process, so it runs in a child process and reads the log left behind. Piece tables and hash keys
 * are built once for the suite.
 */
#include "board/makemove.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "board/keys.h"
#include "board/position.h"
#include "eval/tables.h"
#include "search/root.h"
#include "position_checks.h"
#include "shell/engine_state.h"
#include "shell/logs.h"

namespace {

class MakeMove : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildEvalTables();
        keyRandom();
    }
};

Position fromFen(const char* fen) {
    Position p;
    EXPECT_TRUE(parseFen(p, fen, static_cast<int>(std::strlen(fen)))) << fen;
    return p;
}

// The move code a generator would give: the slot of the piece on `from`.
Move moveOf(const Position& p, int from, int to) {
    // Black piece codes lie above Border. The list is chosen by the piece and not by the side to
    // move, which lets the king-capture test move a white rook with Black to move.
    const uint8_t* list = p.board[from] > Border ? p.blackPieces : p.whitePieces;
    for (int slot = 0; slot < 16; ++slot)
        if (list[slot] == from) return makeMoveCode(from, to, slot, (p.board[from] & 7) == PawnType ? 3 : 0);
    ADD_FAILURE() << "no piece listed on " << from;
    return NoMove;
}

// Packs up to four byte values, the first in the lowest byte. Unused places stay 0, so a two-entry
// list has an empty upper half.
constexpr uint32_t list4(int a, int b, int c = 0, int d = 0) {
    return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
           static_cast<uint32_t>(d) << 24;
}

struct MoveCase {
    const char* name;
    const char* fen;
    int from, to;        // from may be a castling code
    // Passed on for every move, but it matters only on promotion: 6 gives a queen, 4 a knight.
    int promotionPiece;
    const char* after;   // writeFen of the result
    // A Class constant or, for an even trade, the square of the capture: knight takes bishop on d5
    // expects D5.
    int moveClass;
    int ep = NoEpSquare;
    uint32_t changed = 0, prior = 0;   // 0: the ordinary two-entry list
};

// Some rows fix which class wins when several fit. Taking Black's last piece with a pawn that
// lands on the 7th is ClassPawnToSeventh, and a king taking a last piece on h2 is
// ClassKingTakesNearSacrifice, not ClassLastPieceCaptured. The en-passant square is set only if an
// enemy pawn stands beside the pawn that has moved two steps: e2-e4 gives E3 with a black pawn on
// d4 and none with a white one. In the castling rows the lists name king and rook, each as to
// square and from square, in the order E1, G1, H1, F1 for White's short side.
const MoveCase Cases[] = {
    {"white short castling", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq -", WhiteShortCastleCode, G1, 6,
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 b kq -", ClassCastle, NoEpSquare, list4(E1, G1, H1, F1),
     list4(WhiteKing, Empty, WhiteRook, Empty)},
    {"black long castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", BlackLongCastleCode, C8, 6,
     "2kr3r/8/8/8/8/8/8/R3K2R w KQ -", ClassCastle, NoEpSquare, list4(E8, C8, A8, D8),
     list4(BlackKing, Empty, BlackRook, Empty)},
    {"rook leaves h1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", H1, H5, 6, "r3k2r/8/8/7R/8/8/8/R3K3 b Qkq -", ClassQuiet},
    {"king leaves e1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", E1, D1, 6, "r3k2r/8/8/8/8/8/8/R2K3R b kq -", ClassQuiet},
    {"bishop takes the a8 rook", "r3k2r/1B6/8/8/8/8/8/4K3 w kq -", B7, A8, 6, "B3k2r/8/8/8/8/8/8/4K3 b k -",
     ClassUnevenCapture},
    {"rook takes rook on a1: each side loses its long castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", A8, A1, 6,
     "4k2r/8/8/8/8/8/8/r3K2R w Kk -", A1},
    {"black king leaves e8", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", E8, F7, 6, "r6r/5k2/8/8/8/8/8/R3K2R w KQ -",
     ClassQuiet},
    {"double step beside an enemy pawn", "4k3/8/8/8/3p4/8/4P3/4K3 w - -", E2, E4, 6, "4k3/8/8/8/3pP3/8/8/4K3 b - -",
     ClassQuiet, E3},
    {"double step beside an own pawn", "4k3/8/8/8/3P4/8/4P3/4K3 w - -", E2, E4, 6, "4k3/8/8/8/3PP3/8/8/4K3 b - -",
     ClassQuiet},
    {"black double step beside a white pawn", "4k3/6p1/8/7P/8/8/8/4K3 b - -", G7, G5, 6,
     "4k3/8/8/6pP/8/8/8/4K3 w - -", ClassQuiet, G6},
    {"a-pawn double step: the cell beside is the border", "4k3/p7/8/8/8/8/8/4K3 b - -", A7, A5, 6,
     "4k3/8/8/p7/8/8/8/4K3 w - -", ClassQuiet},
    {"white en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", E5, D6, 6, "4k3/8/3P4/8/8/8/8/4K3 b - -", ClassEnPassant,
     NoEpSquare, list4(D6, E5, D5), list4(Empty, WhitePawn, BlackPawn)},
    {"black en passant onto its 6th rank", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3", E4, D3, 6, "4k3/8/8/8/8/3p4/8/4K3 w - -",
     ClassEnPassant, NoEpSquare, list4(D3, E4, D4), list4(Empty, BlackPawn, WhitePawn)},
    {"knight takes bishop: even trade names the square", "4k3/8/8/3b4/8/4N3/8/4K3 w - -", E3, D5, 6,
     "4k3/8/8/3N4/8/8/8/4K3 b - -", D5},
    {"queen takes knight: uneven", "4k3/8/8/3n4/8/8/8/3QK3 w - -", D1, D5, 6, "4k3/8/8/3Q4/8/8/8/4K3 b - -",
     ClassUnevenCapture},
    {"pawn takes the last piece", "4k3/8/8/3n4/4P3/8/8/4K3 w - -", E4, D5, 6, "4k3/8/8/3P4/8/8/8/4K3 b - -",
     ClassLastPieceCaptured},
    {"king takes the last piece", "4k3/8/8/8/8/8/3n4/4K3 w - -", E1, D2, 6, "4k3/8/8/8/8/8/3K4/8 b - -",
     ClassLastPieceCaptured},
    {"pawn takes pawn", "4k3/8/8/3p4/4P3/8/8/4K3 w - -", E4, D5, 6, "4k3/8/8/3P4/8/8/8/4K3 b - -", ClassPawnCapture},
    {"queen takes h6 before a king on g8 without g7 pawn", "6k1/7p/7p/8/8/8/8/4K2Q w - -", H1, H6, 6,
     "6k1/7p/7Q/8/8/8/8/4K3 b - -", ClassQueenTakesShelterPawn},
    {"queen takes h6 but the g7 pawn still stands", "6k1/6pp/7p/8/8/8/8/4K2Q w - -", H1, H6, 6,
     "6k1/6pp/7Q/8/8/8/8/4K3 b - -", ClassPawnCapture},
    {"black queen takes h3 before a king on g1", "4k2q/8/8/8/8/7P/7P/6K1 b - -", H8, H3, 6,
     "4k3/8/8/8/8/7q/7P/6K1 w - -", ClassQueenTakesShelterPawn},
    {"white king takes on h2 while Black keeps a queen", "q3k3/8/8/8/8/8/7n/6K1 w - -", G1, H2, 6,
     "q3k3/8/8/8/8/8/7K/8 b - -", ClassKingTakesNearSacrifice},
    {"king takes the last piece, a queen on h2: near sacrifice wins", "4k3/8/8/8/8/8/7q/6K1 w - -", G1, H2, 6,
     "4k3/8/8/8/8/8/7K/8 b - -", ClassKingTakesNearSacrifice},
    {"black king takes on h7 while White keeps a queen", "6k1/7N/8/8/8/8/8/Q3K3 b - -", G8, H7, 6,
     "8/7k/8/8/8/8/8/Q3K3 w - -", ClassKingTakesNearSacrifice},
    {"pawn to the 7th", "4k3/8/P7/8/8/8/8/4K3 w - -", A6, A7, 6, "4k3/P7/8/8/8/8/8/4K3 b - -", ClassPawnToSeventh},
    {"black pawn to its 7th", "4k3/8/8/8/8/p7/8/4K3 b - -", A3, A2, 6, "4k3/8/8/8/8/8/p7/4K3 w - -",
     ClassPawnToSeventh},
    {"pawn captures onto the 7th", "4k3/1r6/P7/8/8/8/R7/4K3 w - -", A6, B7, 6, "4k3/1P6/8/8/8/8/R7/4K3 b - -",
     ClassPawnToSeventh},
    {"free pawn to the 6th", "4k3/8/8/P7/8/8/8/4K3 w - -", A5, A6, 6, "4k3/8/P7/8/8/8/8/4K3 b - -",
     ClassFreePawnToSixth},
    {"pawn to the 6th next to an enemy pawn's guard", "4k3/1p6/8/P7/8/8/8/4K3 w - -", A5, A6, 6,
     "4k3/1p6/P7/8/8/8/8/4K3 b - -", ClassQuiet},
    {"pawn to the 6th, its path blocked", "4k3/b7/8/P7/8/8/8/4K3 w - -", A5, A6, 6, "4k3/b7/P7/8/8/8/8/4K3 b - -",
     ClassQuiet},
    {"pawn to the 6th against two pieces", "1nn1k3/8/8/P7/8/8/8/4K3 w - -", A5, A6, 6,
     "1nn1k3/8/P7/8/8/8/8/4K3 b - -", ClassQuiet},
    {"black free pawn to its 6th", "4k3/8/8/8/7p/8/8/4K3 b - -", H4, H3, 6, "4k3/8/8/8/8/7p/8/4K3 w - -",
     ClassFreePawnToSixth},
    {"queen promotion into the free queen slot", "4k3/P7/8/8/8/8/8/4K3 w - -", A7, A8, 6,
     "Q3k3/8/8/8/8/8/8/4K3 b - -", ClassQuiet},
    {"second queen stays in the pawn slot", "4k3/P7/8/8/8/8/8/3QK3 w - -", A7, A8, 6, "Q3k3/8/8/8/8/8/8/3QK3 b - -",
     ClassQuiet},
    {"black knight promotion", "4k3/8/8/8/8/8/p7/4K3 b - -", A2, A1, 4, "4k3/8/8/8/8/8/8/n3K3 w - -", ClassQuiet},
    {"promotion capturing the last piece", "1r2k3/P7/8/8/8/8/8/4K3 w - -", A7, B8, 6, "1Q2k3/8/8/8/8/8/8/4K3 b - -",
     ClassLastPieceCaptured},
};

// For castling the from field holds a code that selects a ready-made move, and the to field is not
// used; all other rows need the slot lookup in moveOf.
Move codeFor(const Position& p, const MoveCase& c) {
    switch (c.from) {
        case WhiteShortCastleCode: return WhiteShortCastle;
        case WhiteLongCastleCode: return WhiteLongCastle;
        case BlackShortCastleCode: return BlackShortCastle;
        case BlackLongCastleCode: return BlackLongCastle;
        default: return moveOf(p, c.from, c.to);
    }
}

TEST_F(MakeMove, ResultsClassesAndChangeLists) {
    for (const MoveCase& c : Cases) {
        const Position before = fromFen(c.fen);
        Position p = before;
        const Move move = codeFor(p, c);
        // Filled with a pattern so that bytes makeMove fails to write show up, including the
        // unused upper ones that must be 0.
        uint32_t changed = 0xdeadbeef, prior = 0xdeadbeef;
        const int moveClass = makeMove(p, move, changed, prior, c.promotionPiece);
        EXPECT_EQ(fenOf(p), c.after) << c.name;
        EXPECT_EQ(moveClass, c.moveClass) << c.name;
        EXPECT_EQ(p.epSquare, c.ep) << c.name;
        EXPECT_EQ(p.ply, before.ply + 1) << c.name;
        EXPECT_TRUE(recordAgreesWithBoard(p)) << c.name;
        // The castling test comes first because c.from is then a code and not a square, and must
        // not index the board. Castling itself does not count as irreversible; an en-passant
        // capture does, through the pawn, although its target square is empty.
        const bool irreversible =
            !isCastling(move) && (before.board[c.to] != Empty || (before.board[c.from] & 7) == PawnType);
        // One past the new ply: if the move leads to ply 2, the value is 3. After other moves the
        // old value stays.
        EXPECT_EQ(p.irreversiblePly, irreversible ? p.ply + 1 : before.irreversiblePly) << c.name;
        if (c.changed) {
            EXPECT_EQ(changed, c.changed) << c.name;
            EXPECT_EQ(prior, c.prior) << c.name;
        } else {
            // The to square comes first and the from square second, and the prior contents follow
            // the same order.
            EXPECT_EQ(changed, list4(c.to, c.from)) << c.name;
            EXPECT_EQ(prior, list4(before.board[c.to], before.board[c.from])) << c.name;
        }
        // The search takes a move back by writing the prior contents back.
        restoreSquares(p, changed, prior);
        // Only the cells are compared, since restoreSquares does not bring back the piece lists,
        // the ply or the castling rights.
        EXPECT_EQ(0, std::memcmp(p.board, before.board, sizeof p.board)) << c.name;
    }
}

// Pieces are found through fixed slots, with the rooks in 12 and 13, the queen in 14 and the king
// in 15. White's lone a7 pawn is in slot 7. When it promotes, the new queen moves to slot 14 if
// that is free and slot 7 is emptied; with a queen already on d1 it stays in slot 7.
TEST_F(MakeMove, SlotsFollowThePieces) {
    struct SlotCase {
        const char* name;
        const char* fen;
        int from, to, promotionPiece;
        bool white;
        int slot, square;
    } cases[] = {
        {"castled rook in slot 13", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq -", WhiteShortCastleCode, G1, 6,
         true, KingsideRookSlot, F1},
        {"castled king in slot 15", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq -", WhiteShortCastleCode, G1, 6,
         true, KingSlot, G1},
        {"long-castled black rook in slot 12", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", BlackLongCastleCode, C8, 6, false,
         QueensideRookSlot, D8},
        {"new queen in slot 14", "4k3/P7/8/8/8/8/8/4K3 w - -", A7, A8, 6, true, QueenSlot, A8},
        {"its pawn slot emptied", "4k3/P7/8/8/8/8/8/4K3 w - -", A7, A8, 6, true, 7, EmptySlot},
        {"second queen keeps the pawn slot", "4k3/P7/8/8/8/8/8/3QK3 w - -", A7, A8, 6, true, 7, A8},
        {"first queen keeps slot 14", "4k3/P7/8/8/8/8/8/3QK3 w - -", A7, A8, 6, true, QueenSlot, D1},
        {"captured knight leaves its slot empty", "4k3/8/8/3n4/8/8/8/3QK3 w - -", D1, D5, 6, false, FirstKnightSlot,
         EmptySlot},
        {"en-passant victim leaves its slot empty", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", E5, D6, 6, false, 7, EmptySlot},
        {"captured pawn leaves slot 0 empty", "4k3/8/8/3p4/8/8/8/3QK3 w - -", D1, D5, 6, false, 0, EmptySlot},
        {"captured queen leaves slot 14 empty", "4k3/8/8/3q4/8/8/8/3QK3 w - -", D1, D5, 6, false, QueenSlot,
         EmptySlot},
        {"other slots keep their pieces", "4k3/8/8/3q4/8/8/8/3QK3 w - -", D1, D5, 6, false, KingSlot, E8},
    };
    for (const auto& c : cases) {
        Position p = fromFen(c.fen);
        // Wrapped as a MoveCase only to reuse codeFor, which reads from and to; the empty result
        // and class 0 are never checked.
        const MoveCase asMove{c.name, c.fen, c.from, c.to, c.promotionPiece, "", 0};
        uint32_t changed, prior;
        makeMove(p, codeFor(p, asMove), changed, prior, c.promotionPiece);
        EXPECT_EQ((c.white ? p.whitePieces : p.blackPieces)[c.slot], c.square) << c.name;
    }
}

// A move onto a king can only come from a broken search: the engine logs both
// positions and stops with status 2. The board logged as the game's is the one
// the search started from, not the game position the command thread may be
// changing meanwhile.
TEST_F(MakeMove, MoveOntoAKingWritesTheErrorLogAndExits) {
    // The fast style forks at the statement, so the child keeps the temporary directory and the
    // set-up done here. The threadsafe style would run the test again from its start in the child,
    // with a directory of its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    // A writable array, because mkdtemp replaces the six X characters in place.
    char directory[] = "/tmp/makemove_XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The log is opened by a relative name, so the working directory decides where it lands; it is
    // set back at the end.
    ASSERT_EQ(chdir(directory), 0);

    // makeMove reports through this hook; without it the log checked below would not be written by
    // writeErrorLog.
    setImpossibleMoveReporter(writeErrorLog);
    Position searchStart;
    setStartPosition(searchStart);
    setRootPosition(searchStart);
    // Set to a different board from the root position, so the logged GameBoard line shows which of
    // the two was used.
    currentPosition = fromFen("4k3/8/8/8/8/8/8/4K3 w - -");
    Position p = fromFen("4k3/8/8/8/8/8/4R3/4K3 b - -");
    p.ply = 7;   // the record's own ply, written nowhere but advanced first
    const Move rookTakesKing = moveOf(p, E2, E8);
    // Runs in the child process only, so p is unchanged here afterwards and the log file is what
    // the parent gets to see.
    auto takeTheKing = [&p, rookTakesKing] {
        uint32_t changed = 0;
        uint32_t prior = 0;
        makeMove(p, rookTakesKing, changed, prior, 6);
    };
    // The empty pattern accepts whatever goes to stderr; only the exit status is checked here.
    EXPECT_EXIT(takeTheKing(), ::testing::ExitedWithCode(2), "");

    // Binary mode keeps the bytes as written, so line ends are compared exactly.
    std::ifstream log("errorlog.txt", std::ios::binary);
    std::stringstream text;
    text << log.rdbuf();
    // The second board shows w although the FEN above has b: makeMove has already passed the turn
    // when it finds the king, while the rook is still on e2 and the king on e8. The move is logged
    // as its decimal code.
    const std::string expected = "GameBoard: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - \n"
                                 "Move (" + std::to_string(rookTakesKing) +
                                 "), Invalid Position in search: 4k3/8/8/8/8/8/4R3/4K3 w - - \n";
    EXPECT_EQ(text.str(), expected);
    // rmdir removes only an empty directory, so the log has to go first.
    std::remove("errorlog.txt");
    ASSERT_EQ(chdir(previous), 0);
    rmdir(directory);
}

}  // namespace
