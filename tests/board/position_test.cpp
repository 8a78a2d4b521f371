/*
 * Checks how a position record is cleared, set to the start position, parsed from FEN and filled
 * piece by piece. Expected slots, sums and counts are written out by hand, and several tests also
 * run recordAgreesWithBoard as an independent recount. The pawn key is outside that recount, so it
 * is compared with computePawnKey or a single table entry.
 */
#include "board/position.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/keys.h"
#include "position_checks.h"
#include "eval/tables.h"

namespace {

class PositionRecord : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildEvalTables();
        keyRandom();
    }
};

TEST_F(PositionRecord, ClearedBoardHasBordersEmptySquaresAndEmptySlots) {
    Position p;
    // With every byte preset, a field that clearPosition fails to write keeps 0x5a instead of
    // passing by a lucky zero.
    std::memset(&p, 0x5a, sizeof p);
    clearPosition(p);
    for (int cell = 0; cell < BoardCells; ++cell)
        EXPECT_EQ(p.board[cell], FileOf[cell] ? Empty : Border) << cell;
    for (int slot = 0; slot < 16; ++slot) {
        EXPECT_EQ(p.whitePieces[slot], EmptySlot);
        EXPECT_EQ(p.blackPieces[slot], EmptySlot);
    }
    EXPECT_EQ(p.sideToMove, White);
    EXPECT_EQ(p.epSquare, NoEpSquare);
    EXPECT_EQ(p.ply, 1);
    EXPECT_EQ(p.irreversiblePly, 1);
    EXPECT_EQ(p.pawnKey, 0);
    // The OR is zero only if each of the five fields is zero.
    EXPECT_EQ(p.whiteCastleLost | p.blackCastleLost | p.whitePieceCount | p.blackPawnCount | p.whiteMinorCount, 0);
    Position other;
    clearPosition(other);
    EXPECT_TRUE(samePosition(p, other));
}

TEST_F(PositionRecord, StartPositionLayout) {
    Position p;
    setStartPosition(p);
    // Slots 0 to 7 hold pawns by file, 8 and 9 knights, 10 and 11 bishops, 12 and 13 rooks, 14 the
    // queen, 15 the king.
    const uint8_t whiteSlots[16] = {A2, B2, C2, D2, E2, F2, G2, H2, B1, G1, C1, F1, A1, H1, D1, E1};
    const uint8_t blackSlots[16] = {A7, B7, C7, D7, E7, F7, G7, H7, B8, G8, C8, F8, A8, H8, D8, E8};
    EXPECT_EQ(0, std::memcmp(p.whitePieces, whiteSlots, 16));
    EXPECT_EQ(0, std::memcmp(p.blackPieces, blackSlots, 16));
    EXPECT_EQ(p.whiteMaterial, 4074);
    EXPECT_EQ(p.blackMaterial, 4074);
    EXPECT_EQ(p.materialBalance, 0);
    EXPECT_EQ(p.pstScore, 0);   // the black tables mirror the white ones
    EXPECT_EQ(p.whitePieceCount, 7);
    EXPECT_EQ(p.blackMinorCount, 4);
    EXPECT_EQ(p.whitePawnCount, 8);
    EXPECT_EQ(p.whiteCastleLost, 0);
    EXPECT_EQ(p.blackCastleLost, 0);
    EXPECT_EQ(p.pawnKey, computePawnKey(p));
    // Rules out that the comparison above merely matched two zero keys.
    EXPECT_NE(p.pawnKey, 0);
    Position again;
    setStartPosition(again);
    EXPECT_TRUE(samePosition(p, again));
}

// Slot rules of placePiece, from a FEN whose pieces arrive rank 8 first, a to h.
TEST_F(PositionRecord, PiecesGoToTheirSlots) {
    // An entry of 1 is an empty slot. Pawns pack towards slot 7: h5 arrives first and takes it,
    // then b4, b3 and a2 each go in front, ending in slots 6, 5 and 4. Extra pieces fill from slot
    // 0, so in the last case c1 gets slot 0 and f1 slot 1.
    struct Case {
        const char* name;
        const char* fen;
        uint8_t white[16];
    } cases[] = {
        {"third knight takes the first free pawn slot", "4k3/8/8/8/8/8/8/NN2K1N1 w - -",
         {G1, 1, 1, 1, 1, 1, 1, 1, A1, B1, 1, 1, 1, 1, 1, E1}},
        {"second queen in the first free pawn slot, placed after the pawns were sorted", "4k3/8/8/8/8/8/6PP/Q2QK3 w - -",
         {D1, 1, 1, 1, 1, 1, G2, H2, 1, 1, 1, 1, 1, 1, A1, E1}},
        {"pawn slots sorted by file; a new pawn lands before those on its file", "4k3/8/8/7P/1P6/1P6/P7/4K3 w - -",
         {1, 1, 1, 1, A2, B3, B4, H5, 1, 1, 1, 1, 1, 1, 1, E1}},
        {"three bishops and three rooks", "6k1/8/8/8/8/8/8/BBBRRRK1 w - -",
         {C1, F1, 1, 1, 1, 1, 1, 1, 1, 1, A1, B1, D1, E1, 1, G1}},
    };
    for (const auto& c : cases) {
        Position p;
        ASSERT_TRUE(parseFen(p, c.fen, static_cast<int>(std::strlen(c.fen)))) << c.name;
        for (int slot = 0; slot < 16; ++slot) EXPECT_EQ(p.whitePieces[slot], c.white[slot]) << c.name << " slot " << slot;
        EXPECT_TRUE(recordAgreesWithBoard(p)) << c.name;
        EXPECT_EQ(p.pawnKey, computePawnKey(p)) << c.name;
    }
}

TEST_F(PositionRecord, PlacePieceLeavesOccupiedSquaresAndFullListsAlone) {
    Position p;
    clearPosition(p);
    // Arguments are file, then row counted from the 8th rank: 4, 7 is e1 and 3, 3 is d5.
    placePiece(p, 4, 7, WhiteKing);
    placePiece(p, 4, 7, WhiteQueen);   // occupied
    placePiece(p, 0, 0, BlackPawn);    // 8th rank
    placePiece(p, 3, 3, BlackKing);
    placePiece(p, 5, 5, BlackKing);    // second king
    const Position before = p;
    EXPECT_EQ(p.board[E1], WhiteKing);
    EXPECT_EQ(p.board[A8], Empty);
    EXPECT_EQ(p.board[F3], Empty);
    EXPECT_EQ(p.blackPieces[KingSlot], D5);
    // The king carries no material, and the refused queen must not have left its value behind.
    EXPECT_EQ(p.whiteMaterial, 0);
    for (int file = 0; file < 8; ++file) placePiece(p, file, 6, WhiteRook);   // two rook slots, eight pawn slots
    placePiece(p, 0, 5, WhiteRook);
    placePiece(p, 1, 5, WhiteRook);
    placePiece(p, 2, 5, WhiteRook);    // eleventh rook: no slot left
    EXPECT_EQ(p.board[C3], Empty);
    EXPECT_EQ(p.whitePieceCount, 10);
    // Ten rooks at 510 each; the refused eleventh adds nothing.
    EXPECT_EQ(p.whiteMaterial, 5100);
    EXPECT_TRUE(recordAgreesWithBoard(p));
    // Shows that samePosition can also answer no, which the positive checks elsewhere rely on.
    EXPECT_FALSE(samePosition(p, before));
}

TEST_F(PositionRecord, SumsFollowThePiecesPlaced) {
    Position p;
    const char fen[] = "4k3/1b6/8/8/8/5N2/4P3/4K3 w - -";
    ASSERT_TRUE(parseFen(p, fen, static_cast<int>(sizeof fen - 1)));
    EXPECT_EQ(p.pstScore, 5 - 6);   // knight f3 +5, black bishop b7 mirrors b2 (+6)
    // Knight and pawn together; less the bishop's 332 this gives the balance of 83.
    EXPECT_EQ(p.whiteMaterial, 415);
    EXPECT_EQ(p.blackMaterial, 332);
    EXPECT_EQ(p.materialBalance, 83);
    // With a single pawn, the low 32 bits of the key are that pawn's own table entry.
    EXPECT_EQ(static_cast<uint32_t>(p.pawnKey), WhitePawnKeys[E2]);
    const char kingsAndPawns[] = "4k3/pp6/8/8/8/8/6PP/4K3 w - -";
    // Parsing into the same record also shows that the earlier sums are dropped. The pawns stand
    // on opposite wings, so a zero score needs a2 and b2 to be worth as much together as g2 and
    // h2.
    ASSERT_TRUE(parseFen(p, kingsAndPawns, static_cast<int>(sizeof kingsAndPawns - 1)));
    EXPECT_EQ(p.pstScore, 0);
}

}  // namespace
