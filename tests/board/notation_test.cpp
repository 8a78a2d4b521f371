/*
 * Checks the way from move text to a played move and back from a move code to text. Reading tests
 * start from a FEN or the start position, call readMove or playMoveCode, and look at the return
 * value and the resulting position: 1 means the move was played, 0 that it was refused with the
 * position unchanged. Formatting tests compare exact strings, padding blanks included.
 * PrintedMovesReadBack joins both halves by printing legal moves, reading them again and comparing
 * with makeMove's result. lastTradeSquare is a global that readMove updates, so its test resets it
 * before each move.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/gamerecord.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "move_test_support.h"

namespace {

class Notation : public BoardTest {};

// Comparisons of the result are made on the written text, so expected strings need exactly the
// fields writeFen produces: pieces, side, castling rights and en passant square, with no move
// counters.
std::string fenOf(const Position& position) {
    char text[FenBufferSize];
    writeFen(text, position);
    return text;
}

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// The en passant field is a dash even after the double step; no black pawn stands next to e4 to
// use it.
constexpr const char* AfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
constexpr const char* AfterNf3 = "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -";
constexpr const char* Pawn7th = "8/4P3/8/8/8/8/k7/4K3 w - -";
constexpr const char* Castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";

// Pairs each text with the full position it must lead to, so a wrong piece, castling right or side
// to move shows up as well as a wrong square.
TEST_F(Notation, ReadsEveryForm) {
    struct Case {
        const char* fen;
        const char* text;
        const char* after;   // nullptr: refused, position unchanged
    };
    // Capture signs, hyphens and trailing marks do not decide anything: Nxf3 is accepted on an
    // empty f3 and e4+! without a check. What counts is that a legal move fits the piece, the
    // squares and any file or rank hint. Both letter O and digit 0 work for castling, in either
    // case for the letter.
    const Case cases[] = {
        {Start, "e2e4", AfterE4},
        {Start, "e2-e4", AfterE4},
        {Start, "e4", AfterE4},
        {Start, "e4+!", AfterE4},
        {Start, "Ng1f3", AfterNf3},
        {Start, "Nf3", AfterNf3},
        {Start, "Nxf3", AfterNf3},
        {Start, "N1f3", AfterNf3},
        {Start, "Ng1-f3", AfterNf3},
        {Start, "Nd4", nullptr},     // no knight reaches d4
        {Start, "e5", nullptr},
        {Start, "e2e5", nullptr},
        {Start, "Ke2", nullptr},
        {Start, "e7e5", nullptr},    // a black pawn, White to move
        {Start, "", nullptr},
        {Start, "e", nullptr},
        {Start, "e2e", nullptr},
        {Start, "i2i4", nullptr},
        {Start, "O-O", nullptr},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", "exd5",
         "rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq -"},
        {"r1bqkb1r/pppppppp/2n2n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", "Nbd7", nullptr},   // d7 is occupied
        {"rnbqkb1r/ppp1pppp/5n2/3p4/8/8/PPPPPPPP/RNBQKBNR b KQkq -", "Nbd7",
         "r1bqkb1r/pppnpppp/5n2/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
        {Pawn7th, "e7e8q", "4Q3/8/8/8/8/8/k7/4K3 b - -"},
        {Pawn7th, "e8=Q", "4Q3/8/8/8/8/8/k7/4K3 b - -"},
        {Pawn7th, "e8Q", "4Q3/8/8/8/8/8/k7/4K3 b - -"},
        {Pawn7th, "e7e8", "4Q3/8/8/8/8/8/k7/4K3 b - -"},
        {Pawn7th, "e7e8n", "4N3/8/8/8/8/8/k7/4K3 b - -"},
        {Pawn7th, "e8=N", "4N3/8/8/8/8/8/k7/4K3 b - -"},
        {Pawn7th, "e7e8r", "4R3/8/8/8/8/8/k7/4K3 b - -"},
        {Pawn7th, "e7e8b", "4B3/8/8/8/8/8/k7/4K3 b - -"},
        {Pawn7th, "e7e8p", "4Q3/8/8/8/8/8/k7/4K3 b - -"},   // any letter but b, n, r is a queen,
        {Pawn7th, "e8=K", "4Q3/8/8/8/8/8/k7/4K3 b - -"},    // a pawn or a king named as the new piece too
        {Pawn7th, "e7e8k", "4Q3/8/8/8/8/8/k7/4K3 b - -"},
        {Pawn7th, "e7e8P", "4Q3/8/8/8/8/8/k7/4K3 b - -"},
        {Pawn7th, "e8=P", "4Q3/8/8/8/8/8/k7/4K3 b - -"},
        {Pawn7th, "e7e8x", "4Q3/8/8/8/8/8/k7/4K3 b - -"},
        {Castles, "O-O", "r3k2r/8/8/8/8/8/8/R4RK1 b kq -"},
        {Castles, "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq -"},
        {Castles, "0-0-0", "r3k2r/8/8/8/8/8/8/2KR3R b kq -"},
        {Castles, "o-o-o", "r3k2r/8/8/8/8/8/8/2KR3R b kq -"},
        {Castles, "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O", "r4rk1/8/8/8/8/8/8/R3K2R w KQ -"},
        {"4kr2/8/8/8/8/8/8/4K2R w K -", "O-O", nullptr},       // passes an attacked square
        {"4k1r1/8/8/8/8/8/8/4K2R w K -", "O-O", nullptr},      // lands in check
    };
    for (const Case& c : cases) {
        Position position = fromFen(c.fen);
        // Kept for the refused cases, where returning 0 is not enough and the whole position must
        // compare equal.
        const Position before = position;
        const int played = readMove(c.text, position, 0, nullptr);
        if (c.after) {
            EXPECT_EQ(played, 1) << c.fen << " : " << c.text;
            EXPECT_EQ(fenOf(position), c.after) << c.fen << " : " << c.text;
        } else {
            EXPECT_EQ(played, 0) << c.fen << " : " << c.text;
            EXPECT_TRUE(samePosition(position, before)) << c.fen << " : " << c.text;
        }
    }
}

TEST_F(Notation, LastMatchingMoveWins) {
    // After 1. d4 d5 2. Nf3 Nf6 the b1 knight is in slot 8, the f3 knight in slot 9.
    struct Case {
        const char* text;
        const char* from;
    };
    // Both knights can reach d2, which the move d2d4 has emptied. Plain Nd2 fits both and goes to
    // the later slot, the f3 knight. A file letter, a rank digit or the full square narrows it
    // down: b or 1 picks b1, f or 3 picks f3.
    const Case cases[] = {{"Nd2", "f3"}, {"Nbd2", "b1"}, {"N1d2", "b1"}, {"Nfd2", "f3"}, {"N3d2", "f3"}, {"Nb1d2", "b1"}};
    for (const Case& c : cases) {
        Position position;
        setStartPosition(position);
        for (const char* move : {"d2d4", "d7d5", "g1f3", "g8f6"}) ASSERT_EQ(readMove(move, position, 0, nullptr), 1);
        // The answer for plain Nd2 rests on this slot order, so it is confirmed before the
        // ambiguous text is read.
        ASSERT_EQ(position.whitePieces[SecondKnightSlot], F3);
        ASSERT_EQ(readMove(c.text, position, 0, nullptr), 1) << c.text;
        EXPECT_EQ(position.board[squareNamed(c.from)], Empty) << c.text;
        EXPECT_EQ(position.board[D2], WhiteKnight) << c.text;
    }
}

// Passing changes the side to move and advances ply by one but moves no piece. Only the board
// array is compared with the old one, because other fields have to differ.
TEST_F(Notation, NullMovePassesTheTurn) {
    Position position;
    setStartPosition(position);
    const Position before = position;
    ASSERT_EQ(readMove("Null", position, 0, nullptr), 1);
    EXPECT_EQ(position.sideToMove, Black);
    EXPECT_EQ(position.ply, before.ply + 1);
    EXPECT_EQ(std::memcmp(position.board, before.board, sizeof position.board), 0);
}

TEST_F(Notation, NullMoveInCheckIsRefused) {
    // Passing would leave the king to be taken on the next move.
    for (const char* fen : {"rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq -",   // 1. e4 f6 2. Qh5+
                            "4k3/8/8/8/8/5n2/8/4K3 w - -", "4k3/8/8/1B6/8/8/8/4K3 b - -"}) {
        Position position = fromFen(fen);
        const Position before = position;
        EXPECT_EQ(readMove("Null", position, 1, nullptr), 0) << fen;
        EXPECT_TRUE(samePosition(position, before)) << fen;
    }
}

TEST_F(Notation, HostileTextIsRefused) {
    // One position serves all the texts, which works because each refusal must leave it as it was.
    Position position;
    setStartPosition(position);
    const Position before = position;
    // Mixes very long runs, fragments of valid forms such as O- and =Q, and bytes outside ASCII,
    // which are negative where char is signed. None of them names a move.
    for (const std::string& text : {std::string(10000, 'x'), std::string(10000, 'e'), std::string("O-"),
                                    std::string("O"), std::string("-"), std::string("=Q"), std::string("\xff\xfe"),
                                    std::string("Nb") + std::string(5000, '-')}) {
        // The failure message shows only the first 20 characters, as some texts are 10000 long.
        EXPECT_EQ(readMove(text.c_str(), position, 0, nullptr), 0) << text.substr(0, 20);
        EXPECT_TRUE(samePosition(position, before));
    }
}

// readMove records the target square when a piece takes one of about equal worth, and 0 otherwise.
// Knight for bishop and rook for rook give D5; queen for knight gives 0, and so does pawn for pawn
// although it is even.
TEST_F(Notation, EvenTradeSquare) {
    struct Case {
        const char* fen;
        const char* text;
        int square;
    };
    const Case cases[] = {
        {"4k3/8/8/3b4/8/4N3/8/4K3 w - -", "Nxd5", D5},   // knight takes bishop: even
        {"4k3/8/8/3n4/8/8/8/3QK3 w - -", "Qxd5", 0},     // queen takes knight: uneven
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd5", 0},    // a pawn is worth too little
        {"4k3/8/8/3r4/8/8/8/3RK3 w - -", "Rxd5", D5},
    };
    for (const Case& c : cases) {
        Position position = fromFen(c.fen);
        // -1 is neither a square nor the answer for no trade, so a 0 found afterwards must have
        // been written by this move and is not left over from an earlier case.
        lastTradeSquare = -1;
        ASSERT_EQ(readMove(c.text, position, 0, nullptr), 1) << c.text;
        EXPECT_EQ(lastTradeSquare, c.square) << c.text;
    }
}

TEST_F(Notation, PlayMoveCodeMatchesFromAndTo) {
    // All the codes built in this test pass 0 as the slot; the squares are what identifies the
    // move.
    Position position = fromFen(Pawn7th);
    // The search's knight-promotion copy: promotion field 1.
    ASSERT_EQ(playMoveCode(position, makeMoveCode(E7, E8, 0, KnightPromotionField), 0), 1);
    EXPECT_EQ(position.board[E8], WhiteKnight);

    // An en-passant evasion carries no promotion field.
    position = fromFen("8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1");
    ASSERT_EQ(playMoveCode(position, makeMoveCode(E4, D3, 0, 0), 0), 1);
    // The pawn taken en passant stands on d4, beside the landing square d3, so an empty d4 proves
    // that the capture was recognised from the squares alone.
    EXPECT_EQ(position.board[D4], Empty);

    setStartPosition(position);
    const Position before = position;
    // e2e5 is no legal move and NoMove names none. Both must return 0 and leave the start position
    // intact.
    EXPECT_EQ(playMoveCode(position, makeMoveCode(E2, E5, 0, 3), 0), 0);
    EXPECT_EQ(playMoveCode(position, NoMove, 0), 0);
    EXPECT_TRUE(samePosition(position, before));
}

// Every legal move, printed as the game record prints it and as UCI prints
// it, reads back as the same move (the record is replayed from its texts).
TEST_F(Notation, PrintedMovesReadBack) {
    // Between them the positions offer castling for both sides, promotions with and without
    // capture, en passant and several pieces able to reach one square.
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
        "7k/1b6/8/3pP3/8/8/B5K1/8 w - d6 0 1",
    };
    for (const char* fen : fens) {
        const Position position = fromFen(fen);
        Move moves[256];
        const int count = generateLegalMoves(position, moves);
        for (int k = 0; k < count; ++k) {
            // Castling has to be ruled out first: its from field holds a castling code, not a
            // square, so the board must not be indexed with it. Ranks 8 and 1 cover promotions of
            // both colours.
            const bool promotes = !isCastling(moves[k]) && (position.board[moveFrom(moves[k])] & 7) == PawnType &&
                                  (RankOf[moveTo(moves[k])] == 8 || RankOf[moveTo(moves[k])] == 1);
            for (int piece : {QueenType, RookType, BishopType, KnightType}) {
                // The promotion piece makes no difference to other moves, so they go through the
                // loop once, under the queen.
                if (!promotes && piece != QueenType) continue;
                Position expected = position;
                uint32_t changed, prior;
                makeMove(expected, moves[k], changed, prior, piece);

                char recordText[MoveTextSize];
                // The text is made from the position before the move, since the moving piece and
                // any capture are read from there.
                moveTextAs(recordText, moves[k], position, piece);
                // readMove plays the move on what it is given, so each text starts from a fresh
                // copy.
                Position read = position;
                EXPECT_EQ(readMove(recordText, read, 0, nullptr), 1) << fen << " [" << recordText << "]";
                EXPECT_TRUE(samePosition(read, expected)) << fen << " [" << recordText << "]";

                if (piece == BishopType) continue;   // the coordinate form prints no bishop letter
                const int field = piece == QueenType ? 3 : piece == RookType ? 2 : KnightPromotionField;
                char uciText[16];
                // Clears bits 14 and 15 and puts the wanted piece there: 3 << 14 is 0xC000 for a
                // queen, 2 << 14 is 0x8000 for a rook. A move that does not promote gets 0, which
                // also removes the queen that ordinary pawn moves carry.
                formatUciMove(uciText, (moves[k] & ~0xC000) | (promotes ? field << 14 : 0));
                read = position;
                EXPECT_EQ(readMove(uciText, read, 0, nullptr), 1) << fen << " [" << uciText << "]";
                EXPECT_TRUE(samePosition(read, expected)) << fen << " [" << uciText << "]";
            }
        }
    }
}

// A promotion letter needs both a filled promotion field and a move to the last rank. e2e4 carries
// 3 and prints no letter, and the rook move a1a8 reaches the eighth rank with field 0 and prints
// none either.
TEST_F(Notation, FormatsMoves) {
    const Move e2e4 = makeMoveCode(E2, E4, 0, 3);
    // The formatter sees no board, so capture and check reach it as flags. They give e4xd5+ in the
    // compact and long styles, while the coordinate style leaves both out.
    const Move e4d5 = makeMoveCode(E4, D5, 3, 3) | PvCaptureFlag | PvCheckFlag;
    const Move e7e8 = makeMoveCode(E7, E8, 3, 3);
    const Move e7e8n = makeMoveCode(E7, E8, 3, KnightPromotionField);
    const Move rookToEighth = makeMoveCode(A1, A8, QueensideRookSlot, 0);
    struct Case {
        int code;
        int style;
        const char* text;
    };
    // Trailing blanks belong to the result. The long style pads ordinary moves to eight
    // characters, and the compact style pads e2e4 to six but e4xd5+ to eight. Marker codes print a
    // word in place of squares, and nothing in the coordinate style.
    const Case cases[] = {
        {e2e4, MoveTextStyleCoordinate, "e2e4 "},
        {e2e4, MoveTextStyleCompact, "e2e4  "},
        {e2e4, MoveTextStyleLong, "e2-e4   "},
        {e4d5, MoveTextStyleCompact, "e4xd5+  "},
        {e4d5, MoveTextStyleLong, "e4xd5+  "},
        {e4d5, MoveTextStyleCoordinate, "e4d5 "},
        {e7e8, MoveTextStyleCoordinate, "e7e8Q "},
        {e7e8n, MoveTextStyleCoordinate, "e7e8N "},
        {e7e8, MoveTextStyleCompact, "e7e8Q  "},
        {rookToEighth, MoveTextStyleCoordinate, "a1a8 "},
        {WhiteShortCastle, MoveTextStyleCoordinate, "e1g1 "},
        {WhiteLongCastle, MoveTextStyleCoordinate, "e1c1 "},
        {BlackShortCastle, MoveTextStyleCoordinate, "e8g8 "},
        {BlackLongCastle, MoveTextStyleCoordinate, "e8c8 "},
        {WhiteShortCastle, MoveTextStyleCompact, "o-o  "},
        {WhiteShortCastle | PvCheckFlag, MoveTextStyleCompact, "o-o+ "},
        {WhiteShortCastle, MoveTextStyleLong, "o-o     "},
        {BlackLongCastle, MoveTextStyleCompact, "o-o-o   "},
        {PvMarkerMateInOne, MoveTextStyleCompact, "<mt>"},
        {PvMarkerDraw, MoveTextStyleCompact, "<draw>"},
        {PvMarkerTable, MoveTextStyleLong, "<tt>"},
        {PvMarkerMate, MoveTextStyleCompact, "#mate"},
        {PvMarkerQuiescence, MoveTextStyleCompact, ""},
        {PvMarkerMate, MoveTextStyleCoordinate, ""},
        {0, MoveTextStyleCompact, ""},   // an empty slot names no square
        {0, MoveTextStyleCoordinate, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        const int length = formatMove(out, c.code, c.style);
        EXPECT_STREQ(out, c.text) << "style " << c.style;
        // The returned length counts the padding but not the terminating zero, so a caller can
        // append the next move right there.
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.text))) << c.text;
    }
    char out[16];
    // The UCI form differs from the coordinate style in the lower-case promotion letter; the
    // trailing blank stays, and castling still prints as the king's two squares.
    formatUciMove(out, e7e8);
    EXPECT_STREQ(out, "e7e8q ");
    formatUciMove(out, e7e8n);
    EXPECT_STREQ(out, "e7e8n ");
    formatUciMove(out, WhiteLongCastle);
    EXPECT_STREQ(out, "e1c1 ");
}

// This formatter is given the position, so it finds the piece letter and the capture sign itself:
// an occupied d5 turns the hyphen into an x. For castling the from argument is a castling code,
// and the short form is padded to the five characters of O-O-O.
TEST_F(Notation, FormatsLongMoves) {
    struct Case {
        const char* fen;
        int from, to;
        const char* text;
    };
    const Case cases[] = {
        {Start, G1, F3, "Ng1-f3"},
        {Start, E2, E4, "e2-e4"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", E4, D5, "e4xd5"},
        {Castles, WhiteShortCastleCode, G1, "O-O  "},
        {Castles, WhiteLongCastleCode, C1, "O-O-O"},
    };
    for (const Case& c : cases) {
        char out[16];
        formatLongMove(out, c.from, c.to, fromFen(c.fen));
        EXPECT_STREQ(out, c.text);
    }
}

}  // namespace
