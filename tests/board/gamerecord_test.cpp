/*
 * Checks what is kept about a game as moves are played: the fixed-width move texts, the clocks,
 * the repetition keys and the ply counts behind draws, together with mate and material tests on
 * bare positions. Moves go in as text through readMove, which changes the position and, when asked
 * to record, the given GameRecord too; a null record stands for the global current game. The
 * repetition and clock tests therefore share global state, and the fixture clears the current game
 * before each test. Several tests are tables of positions, moves and expected results, so a new
 * case there is a new row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/gamerecord.h"
#include "board/notation.h"
#include "move_test_support.h"
#include "platform/clock.h"
#include "shell/engine_state.h"

namespace {

class GameRecordTest : public BoardTest {
protected:
    void SetUp() override { clearGameRecord(nullptr); }
};

// Plays the moves on position, entering them in game (null: the current game).
void play(Position& position, std::initializer_list<const char*> moves, GameRecord* game = nullptr) {
    // The assertion returns from play only, so after a refused move the calling test goes on with
    // the position reached so far.
    for (const char* move : moves) ASSERT_EQ(readMove(move, position, 1, game), 1) << move;
}

TEST_F(GameRecordTest, MoveTexts) {
    struct Case {
        const char* fen;
        const char* move;
        const char* text;
    };
    // The text is a field of seven characters: piece letter (none for a pawn), from square, '-' or
    // 'x', to square, then '+' or '=' with the new piece, filled up with blanks. Nf3 from g1 gives
    // Ng1-f3 and one blank, while e7-e8=N takes the whole field. An en-passant capture is written
    // with '-', although it takes a pawn.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Nf3", "Ng1-f3 "},
        {"8/8/8/4k3/8/8/8/4K1N1 w - -", "Nf3", "Ng1-f3+"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", "exd5", "e4xd5  "},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", "e5", "e7-e5  "},
        {"4k3/8/8/8/4B3/8/8/K3R3 w - -", "Bd3", "Be4-d3+"},   // uncovers the rook
        {"7k/8/8/3pP3/8/8/8/K3R3 w - d6 0 1", "exd6", "e5-d6  "},
        {"6k1/8/8/3pP3/8/8/B7/K7 w - d6 0 1", "exd6", "e5-d6+ "},   // the victim uncovers the bishop
        {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8n", "e7-e8=N"},
        {"3r4/4P3/8/8/8/8/k7/4K3 w - -", "exd8=Q", "e7xd8=Q"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O", "O-O    "},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O-O", "O-O-O  "},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "Null", "Null   "},
    };
    for (const Case& c : cases) {
        Position position = fromFen(c.fen);
        GameRecord game;
        clearGameRecord(&game);
        // Read before the move, because readMove advances position.ply. The move made at ply n
        // goes into entry n - 1 and leaves moveCount at n.
        const int ply = position.ply;
        ASSERT_EQ(readMove(c.move, position, 1, &game), 1) << c.fen << " " << c.move;
        EXPECT_STREQ(game.moveText[ply - 1], c.text) << c.fen << " " << c.move;
        EXPECT_EQ(std::strlen(game.moveText[ply - 1]), 7u);
        EXPECT_EQ(game.moveCount, ply);
    }
}

TEST_F(GameRecordTest, RepetitionsSinceTheLastIrreversibleMove) {
    struct Case {
        const char* name;
        const char* fen;
        std::initializer_list<const char*> moves;
        int count;
    };
    // An earlier position counts only if castling rights and en-passant square agree as well as
    // the board. Rb1 Rb8 Ra1 Ra8 puts the rooks back, but the rights on that side are gone, so the
    // count is 0; four more plies repeat the position without those rights and give 1. Likewise e4
    // beside the pawn on f4 leaves an en-passant square that the following moves cannot bring
    // back.
    const Case cases[] = {
        {"knights out and back once", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         {"Nf3", "Nf6", "Ng1", "Ng8"}, 1},
        {"knights out and back twice", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         {"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Ng8"}, 2},
        {"a pawn move restarts the count", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         {"Nf3", "Nf6", "Ng1", "Ng8", "e4", "e5", "Nf3", "Nf6", "Ng1", "Ng8"}, 1},
        {"castling rights differ", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", {"Rb1", "Rb8", "Ra1", "Ra8"}, 0},
        {"castling rights differ, then repeat", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
         {"Rb1", "Rb8", "Ra1", "Ra8", "Rb1", "Rb8", "Ra1", "Ra8"}, 1},
        {"en-passant square differs", "4k3/8/8/8/5p2/8/4P3/4K3 w - -", {"e4", "Kd8", "Kd1", "Ke8", "Ke1"}, 0},
        {"en-passant square differs, then repeat", "4k3/8/8/8/5p2/8/4P3/4K3 w - -",
         {"e4", "Kd8", "Kd1", "Ke8", "Ke1", "Kd8", "Kd1", "Ke8", "Ke1"}, 1},
    };
    for (const Case& c : cases) {
        // All rows are played in the current game, so it has to be cleared for each row and not
        // just once for the test.
        clearGameRecord(nullptr);
        Position position = fromFen(c.fen);
        play(position, c.moves);
        EXPECT_EQ(repetitionCount(position), c.count) << c.name;
    }
}

TEST_F(GameRecordTest, RepetitionRangeFollowsPlyParity) {
    // Every stored key equal: the count is the number of compared plies.
    struct Case {
        int ply, irreversiblePly, count;
    };
    // The whole history counts, up to the last ply a game can reach.
    const Case cases[] = {{10, 6, 2},   {10, 5, 3},      {10, 11, 0}, {1, 1, 0}, {3, 1, 1}, {800, 690, 55},
                          {800, 1, 400}, {GameRecordCapacity + 1, GameRecordCapacity - 99, 50}};
    // The expected counts equal (ply - irreversiblePly + 1) / 2, rounded down, as only every
    // second earlier ply has the same side to move. Plies 10 and 6 give 5 / 2 = 2, 10 and 5 give 6
    // / 2 = 3, and 10 and 11, the state right after an irreversible move, give 0.
    for (const Case& c : cases) {
        Position position;
        setStartPosition(position);
        position.ply = static_cast<uint16_t>(c.ply);
        position.irreversiblePly = static_cast<uint16_t>(c.irreversiblePly);
        const uint32_t key = repetitionKey(position);
        for (uint32_t& stored : RepetitionKeys) stored = key;
        EXPECT_EQ(repetitionCount(position), c.count) << c.ply << "/" << c.irreversiblePly;
    }
}

TEST_F(GameRecordTest, ClockBookkeepingForTheCurrentGame) {
    Position position;
    setStartPosition(position);
    whiteClockCs = 0;
    blackClockCs = 0;
    // A finished state is set on purpose: entering a move has to put the game back in progress.
    gameState = WhiteWon;
    // A mark 500 ms in the past makes the move cost White 50 centiseconds; the upper bound of 150
    // leaves a second for a slow machine.
    lastMoveTicks = processClockMs() - 500;
    play(position, {"e4"});
    EXPECT_GE(whiteClockCs, 50);
    EXPECT_LT(whiteClockCs, 150);
    EXPECT_EQ(blackClockCs, 0);
    EXPECT_EQ(gameState, GameInProgress);
    // Entry 1 holds the key of the position at ply 1, that is, the one before e4 was made.
    EXPECT_EQ(RepetitionKeys[1], fullIndexKey(fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -")));

    lastMoveTicks = processClockMs() - 300;
    play(position, {"e5"});
    EXPECT_GE(blackClockCs, 30);

    // Replaying an earlier ply (a take-back) adds no time.
    Position replay;
    setStartPosition(replay);
    const int white = whiteClockCs;
    lastMoveTicks = processClockMs() - 1000;
    // The record already holds two moves, so d4 at ply 1 overwrites the first entry and drops e5.
    // If the 1000 ms set above were charged, White's clock would grow by 100 centiseconds.
    play(replay, {"d4"});
    EXPECT_EQ(whiteClockCs, white);
    EXPECT_EQ(currentGame.moveCount, 1);
    EXPECT_STREQ(currentGame.moveText[0], "d2-d4  ");
}

TEST_F(GameRecordTest, MovesBeyondTheRecordAreRefused) {
    static GameRecord game;
    clearGameRecord(&game);
    Position position;
    setStartPosition(position);
    // The last entry takes the move made at the record's last ply ...
    game.moveCount = GameRecordCapacity - 1;
    position.ply = GameRecordCapacity;
    ASSERT_EQ(readMove("e4", position, 1, &game), 1);
    EXPECT_EQ(game.moveCount, GameRecordCapacity);
    EXPECT_STREQ(game.moveText[GameRecordCapacity - 1], "e2-e4  ");
    // ... and no move is made beyond it when it is to be recorded, a null
    // move included; unrecorded, the same moves are played.
    const Position full = position;
    for (const char* text : {"e5", "Null"}) {
        EXPECT_EQ(readMove(text, position, 1, &game), 0) << text;
        EXPECT_TRUE(samePosition(position, full)) << text;
        EXPECT_EQ(game.moveCount, GameRecordCapacity) << text;
        Position unrecorded = full;
        EXPECT_EQ(readMove(text, unrecorded, 0, &game), 1) << text;
    }
    // The limit also holds for a move given as a code, here with the from square in the low seven
    // bits and the to square above them.
    EXPECT_EQ(playMoveCode(position, E7 + (E5 << 7), 1), 0);
    EXPECT_TRUE(samePosition(position, full));
}

TEST_F(GameRecordTest, MateAndStalemate) {
    struct Case {
        const char* name;
        const char* fen;
        int status;
    };
    // In the stalemate row the queen on f7 and the king on g6 cover the squares around h8 without
    // attacking h8 itself. In the row after it White is in check but can take the undefended queen
    // on f2.
    const Case cases[] = {
        {"fool's mate", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -", Checkmated},
        {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - -", Stalemated},
        {"one legal move among illegal ones", "7k/8/8/8/8/8/5q2/6K1 w - -", HasLegalMove},
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", HasLegalMove},
        {"back-rank mate of Black", "R5k1/5ppp/8/8/8/8/8/6K1 b - -", Checkmated},
    };
    for (const Case& c : cases) {
        const Position position = fromFen(c.fen);
        EXPECT_EQ(mateStatus(position, position.sideToMove), c.status) << c.name;
    }
}

TEST_F(GameRecordTest, InsufficientMaterial) {
    struct Case {
        const char* fen;
        bool drawn;
    };
    // A draw needs bare kings or a single knight or bishop on the whole board. Two minor pieces
    // are not enough for it, whether one bishop each or two knights on one side.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", true},   {"4k3/8/8/8/8/8/8/4KN2 w - -", true},
        {"4k3/8/8/8/8/8/8/4KB2 w - -", true},  {"4kb2/8/8/8/8/8/8/4K3 w - -", true},
        {"4kn2/8/8/8/8/8/8/4K3 w - -", true},  {"4kb2/8/8/8/8/8/8/4KB2 w - -", false},
        {"4k3/8/8/8/8/8/8/3NKN2 w - -", false}, {"4knn1/8/8/8/8/8/8/4K3 w - -", false},
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", false}, {"4k3/8/8/8/8/8/8/4KR2 w - -", false},
        {"4kr2/8/8/8/8/8/8/4K3 w - -", false},
    };
    for (const Case& c : cases) EXPECT_EQ(insufficientMaterial(fromFen(c.fen)), c.drawn) << c.fen;
}

TEST_F(GameRecordTest, FiftyMoveCounter) {
    Position position = fromFen("4k3/8/8/8/8/8/4P3/R3K3 w - -");
    EXPECT_EQ(fiftyMoveCount(position), 0);
    // The count is in plies, not full moves: a position with Black to move starts at 1, and Ra2
    // with Kd8 below gives 2.
    EXPECT_EQ(fiftyMoveCount(fromFen("4k3/8/8/8/8/8/4P3/R3K3 b - -")), 1);
    play(position, {"Ra2", "Kd8"});
    EXPECT_EQ(fiftyMoveCount(position), 2);
    play(position, {"e4"});
    // The pawn move puts irreversiblePly one past the new ply, which fits the -1 here; the king
    // move after it brings the count to 0.
    EXPECT_EQ(fiftyMoveCount(position), -1);
    play(position, {"Kc8"});
    EXPECT_EQ(fiftyMoveCount(position), 0);
}

}  // namespace
