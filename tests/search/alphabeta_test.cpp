#include "search_fixture.h"

#include "board/makemove.h"
#include "eval/evaluate.h"
#include "search/gives_check.h"

namespace {

using AlphaBeta = SearchTest;

TEST_F(AlphaBeta, FindsMates) {
    struct Case {
        const char* name;
        const char* fen;
        int depth;
        int score;
        const char* firstMove;
    } cases[] = {
        {"rook mate in one", "7k/R7/8/8/8/8/8/1R4K1 w - -", 2, 9997, "b1b8"},
        {"Black rook mate in one", "1r4k1/8/8/8/8/8/r7/7K b - -", 2, -9997, "b8b1"},
        {"two-rook mate in two", "7k/8/8/8/8/8/R7/1R4K1 w - -", 4, 9995, nullptr},
    };
    for (const Case& c : cases) {
        const Position root = load(c.fen);
        Move best;
        EXPECT_EQ(deepen(root, c.depth, best), c.score) << c.name;
        EXPECT_TRUE(isLegal(root, best)) << c.name;
        if (c.firstMove) {
            EXPECT_EQ(coordinates(best), c.firstMove) << c.name;
        }
    }
}

TEST_F(AlphaBeta, CheckmateAndStalemateAtANode) {
    DrawScore = 20;
    load("7k/6Q1/6K1/8/8/8/8/8 b - -", 2);
    EXPECT_EQ(searchAt(2, 2, -19000, 19000), 9999 - 2);
    EXPECT_EQ(PvTable[2].length, 1);
    EXPECT_EQ(PvTable[2].moves[0], PvMarkerMate);

    load("7k/5Q2/6K1/8/8/8/8/8 b - -", 2);
    EXPECT_EQ(searchAt(2, 2, -19000, 19000), 20);
}

// Searches leave the position as they found it, play legal moves, and count
// the same nodes every time.
TEST_F(AlphaBeta, TakesEverythingBackAndRepeatsItself) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2NBPN2/PP3PPP/R1BQ1RK1 w - -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2k5/3p4/p2P1p2/P2P1P2/8/8/4K3 b - -",
        "4k3/8/8/8/1b6/8/3n4/R3K2R w KQ -",          // in check at the root
        "1n6/1P4k1/8/8/8/8/5p2/4K3 w - -",            // promotions on both sides
    };
    auto freshSearch = [] {
        clearHash();
        std::fill(std::begin(Killer), std::end(Killer), NoMove);
        std::memset(History, 0, sizeof History);
        nodeCount = 0;
    };
    for (const char* fen : fens) {
        freshSearch();
        const Position root = load(fen);
        Move best;
        deepen(root, 5, best);
        const uint32_t nodes = nodeCount;
        EXPECT_TRUE(samePosition(SearchPosition, root)) << fen;
        EXPECT_TRUE(isLegal(root, best)) << fen;

        freshSearch();
        Move again;
        deepen(root, 5, again);
        EXPECT_EQ(nodeCount, nodes) << fen;
        EXPECT_EQ(again, best) << fen;
    }
}

// The check value handed to the child equals the check status found after the
// move: direct, discovered (also through an en-passant victim), double, by
// castling, and by a promoted queen or knight.
TEST_F(AlphaBeta, GivesCheckMatchesTheBoardAfterTheMove) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "4k3/8/8/2KPp2r/8/8/8/8 w - e6",
        "3k4/8/8/8/8/8/8/R3K2R w KQ -",
        "1k6/1b6/8/3pP3/8/8/8/6K1 w - d6",
        "5k2/1P6/8/8/8/8/2B5/4K2R w K -",
    };
    int checks = 0;
    auto checkAll = [&](const Position& position, const char* fen) {
        Move moves[256];
        const int count = generateLegalMoves(position, moves);
        for (int i = 0; i < count; ++i) {
            for (int promotion : {QueenType, KnightType}) {
                Move move = moves[i];
                // A castling code names no square: it must not index the board.
                const bool promotes = !isCastling(move) && (position.board[moveFrom(move)] & 7) == PawnType &&
                                      (RankOf[moveTo(move)] == 8 || RankOf[moveTo(move)] == 1);
                if (promotion == KnightType && !promotes) continue;
                if (promotion == KnightType) move = (move & ~PawnPromotionField) | (KnightPromotionField << 14);
                Position before = position;
                const int value = givesCheck(position.sideToMove, before, move);
                EXPECT_TRUE(samePosition(before, position));
                Position after = position;
                uint32_t changed, prior;
                makeMove(after, move, changed, prior, movePromotion(move));
                EXPECT_EQ(value, checkInfoFor(after)) << fen << " " << coordinates(move) << " " << promotion;
                checks += value != 0;
            }
        }
    };
    for (const char* fen : fens) {
        const Position position = fromFen(fen);
        checkAll(position, fen);
        Move moves[256];
        const int count = generateLegalMoves(position, moves);
        for (int i = 0; i < count; ++i) {
            Position child = position;
            uint32_t changed, prior;
            makeMove(child, moves[i], changed, prior, QueenType);
            checkAll(child, fen);
        }
    }
    EXPECT_GT(checks, 100) << "the positions should exercise many checks";
}

// A later root move that beats the first in its null-window search is shown
// as the tentative best (marker 253), resets the stability count, and becomes
// the best move once the full-window search confirms it.
TEST_F(AlphaBeta, RootFailHighIsReSearched) {
    const Position root = load("4k3/8/8/3q4/8/8/3R4/4K3 w - -");
    const Move capture = makeMoveCode(D2, D5, QueensideRookSlot, 0);
    Move best = makeMoveCode(E1, F1, KingSlot, 0);   // tried first
    stabilityCount = 5;
    const int score = searchRootOnce(root, 3, best);
    EXPECT_GT(score, 500);
    EXPECT_EQ(best & MoveKeyMask, capture & MoveKeyMask);
    EXPECT_EQ(PvTable[RootFailHighRecord].length, 2);
    EXPECT_EQ(PvTable[RootFailHighRecord].moves[0] & MoveKeyMask, capture & MoveKeyMask);
    EXPECT_NE(PvTable[RootFailHighRecord].moves[0] & PvCaptureFlag, 0);
    EXPECT_EQ(PvTable[RootFailHighRecord].moves[1], PvMarkerTable);
    EXPECT_EQ(stabilityCount, 0);
    EXPECT_EQ(rootFailHigh, 0) << "the re-search is over";
    EXPECT_EQ(PvTable[1].moves[0] & MoveKeyMask, capture & MoveKeyMask);
    EXPECT_EQ(RootScore, score);
}

// At depth 1 a quiet move goes straight to the quiescence search (nothing is
// stored for it), while a check is searched a full ply deeper and stored with
// depth 1 − 1 + 1.
TEST_F(AlphaBeta, HorizonSendsQuietMovesToQuiescenceAndExtendsChecks) {
    const Position position = load("4k3/8/8/8/8/8/8/R3K3 w - -", 2);
    searchAt(2, 1, -19000, 19000);
    struct Case {
        const char* name;
        Move move;
        bool stored;
    } cases[] = {
        {"check", makeMoveCode(A1, A8, QueensideRookSlot, 0), true},
        {"quiet", makeMoveCode(A1, A2, QueensideRookSlot, 0), false},
    };
    for (const Case& c : cases) {
        Position child = position;
        uint32_t changed, prior;
        makeMove(child, c.move, changed, prior, QueenType);
        updateKeys(child, changed, prior);
        const TransEntry& slot = bucketFor(fullIndexKeyFromRecord(child)).slot[0];
        EXPECT_EQ(slot.lock == child.lockKey, c.stored) << c.name;
        if (c.stored) {
            EXPECT_EQ(slot.depth, 1) << c.name;
        }
    }
}

// A null move that holds answers with beta itself, before any move of the
// node is tried (no best move comes back).
TEST_F(AlphaBeta, NullMoveFailsHard) {
    const char* queenUp = "4k3/pppp4/8/8/8/8/PPPP4/3QK3 w - -";
    load(queenUp, 2);
    Move best;
    EXPECT_EQ(searchAt(2, 3, -100, -10, &best), -10);
    EXPECT_EQ(best, NoMove);

    nullMoveAllowed = 0;
    clearHash();
    load(queenUp, 2);
    EXPECT_GE(searchAt(2, 3, -100, -10, &best), -10);
    EXPECT_NE(best, NoMove);
}

// Below 1000 of non-pawn material, a side with fewer than ten moves gets no
// null move from depth 4 on: the node searches its moves.
TEST_F(AlphaBeta, NoNullMoveWithFewMoves) {
    struct Case {
        const char* name;
        const char* fen;
        bool nullMove;
    } cases[] = {
        {"free rook", "7k/8/8/pp6/PP6/8/2b5/K3R3 w - -", true},
        {"boxed rook, five moves", "7k/8/8/pp6/PP6/8/R1b5/K7 w - -", false},
    };
    for (const Case& c : cases) {
        clearHash();
        load(c.fen, 2);
        Move best;
        searchAt(2, 4, -100, -10, &best);
        EXPECT_EQ(best == NoMove, c.nullMove) << c.name;
    }
}

// Both pawn moves let the opponent mate with the queen on g2 (g7): each is scored
// without a search, two nodes apiece.
TEST_F(AlphaBeta, MateInOneRefutationNeedsNoSearch) {
    struct Case {
        const char* fen;
        int score;
    } cases[] = {
        {"4k3/8/8/6q1/8/7b/P6P/7K w - -", 2 - 9997},
        {"7k/p6p/7B/8/6Q1/8/8/4K3 b - -", 9997 - 2},
    };
    for (const Case& c : cases) {
        const Position position = load(c.fen, 2);
        Move moves[256];
        const int legal = generateLegalMoves(position, moves);
        nodeCount = 0;
        EXPECT_EQ(searchAt(2, 2, -19000, 19000), c.score) << c.fen;
        EXPECT_EQ(nodeCount, static_cast<uint32_t>(2 * legal)) << c.fen;
        EXPECT_EQ(PvTable[2].moves[PvTable[2].length - 1], PvMarkerMateInOne) << c.fen;
    }
}

// The only move, Kg1, goes back to a position met before. Its table score is
// scaled to 7/8 at the root's children and replaced by the draw score deeper.
TEST_F(AlphaBeta, RepetitionsDrawDeepAndScaleNearTheRoot) {
    DrawScore = 20;
    struct Case {
        const char* name;
        int node, stored, expected;
    } cases[] = {
        {"root child, gain", 2, 100, 87},
        {"root child, loss floors", 2, -100, -88},
        {"deeper: draw", 3, 100, 20},
    };
    for (const Case& c : cases) {
        clearHash();
        Position position = fromFen("8/8/8/8/8/5k1p/7P/7K w - -");
        position.ply = 10;
        position.irreversiblePly = 2;
        std::string text = "8/8/8/8/8/5k1p/7P/6K1 b - -";
        Position child = fromFen(text);
        child.ply = 11;
        child.irreversiblePly = 2;
        child.indexKey = boardIndexKey(child);
        child.lockKey = boardLockKey(child);
        storePosition(child, c.stored, NoMove, -19000, 19000, c.node, 10);
        RepetitionKeys[5] = fullIndexKey(child);

        position.indexKey = boardIndexKey(position);
        position.lockKey = boardLockKey(position);
        SearchPosition = position;
        PlyStack[c.node].list.checkInfo() = 0;
        SavedState[c.node - 1] = position;
        EXPECT_EQ(searchAt(c.node, 2, -19000, 19000), c.expected) << c.name;
    }
}

TEST_F(AlphaBeta, DrawsWithoutMatingMaterial) {
    DrawScore = 20;
    struct Case {
        const char* name;
        const char* fen;
        bool draw;
    } cases[] = {
        {"knight against knight", "n7/8/8/k7/8/8/8/6NK w - -", true},
        {"two knights", "k7/8/8/8/8/8/7N/6NK w - -", true},
        {"bishop against nothing", "k7/8/8/8/8/8/8/6BK w - -", true},
        {"rook wins", "k7/8/8/8/8/8/8/6RK w - -", false},
    };
    for (const Case& c : cases) {
        load(c.fen, 2);
        const int score = searchAt(2, 2, -19000, 19000);
        if (c.draw) {
            EXPECT_EQ(score, 20) << c.name;
        } else {
            EXPECT_GT(score, 300) << c.name;
        }
    }
}

// From a hundred half-moves without capture or pawn move the node is a draw
// before any move is made; one half-move earlier it is searched.
TEST_F(AlphaBeta, FiftyMoveRule) {
    DrawScore = 20;
    Position position = load("k7/8/8/8/8/8/8/5QRK w - -", 2);
    position.ply = 130;
    position.irreversiblePly = 30;
    SearchPosition = position;
    EXPECT_EQ(searchAt(2, 2, -19000, 19000), 20);
    EXPECT_EQ(nodeCount, 0u);
    EXPECT_EQ(PvTable[2].length, 1);
    EXPECT_EQ(PvTable[2].moves[0], PvMarkerDraw);

    position.irreversiblePly = 31;
    SearchPosition = position;
    searchAt(2, 2, -19000, 19000);
    EXPECT_GT(nodeCount, 0u);
}

TEST_F(AlphaBeta, StopsAtOnceWhenAsked) {
    load("r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2NBPN2/PP3PPP/R1BQ1RK1 w - -", 2);
    stopRequest = StopMoveNow;
    EXPECT_EQ(searchAt(2, 6, -19000, 19000), StopScore);
    EXPECT_EQ(nodeCount, 0u);
    stopRequest = 0;
    nodeLimit = 500;
    iterationDepth = 2;
    analysisSearch = 0;
    EXPECT_EQ(searchAt(2, 6, -19000, 19000), StopScore);
    EXPECT_LE(nodeCount, 501u + 60u);
    nodeLimit = 0;
}

}  // namespace
