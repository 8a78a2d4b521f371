#pragma once
// Sets the search up on a position the way the root driver does, so that the
// tests can drive alphaBeta and quiesce on single nodes or a short deepening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "../board/move_test_support.h"
#include "board/attacks.h"
#include "board/gamerecord.h"
#include "board/keys.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/tables.h"
#include "search/alphabeta.h"
#include "search/node_state.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/search_stack.h"
#include "search/search_state.h"
#include "search/tt.h"
#include "shell/engine_state.h"

class SearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildEvalTables();
        keyRandom();
        if (TransTable.buckets == nullptr) allocateTable(17);
    }

    void SetUp() override {
        savedPost = postThinking;
        savedAnalysis = analysisSearch;
        clearHash();
        std::fill(std::begin(Killer), std::end(Killer), NoMove);
        std::memset(History, 0, sizeof History);
        std::memset(RepetitionKeys, 0, sizeof RepetitionKeys);
        stopRequest = 0;
        ponderState = PonderRunning;   // the clock is not watched
        nodeLimit = 0;
        nodeCount = 0;
        nextClockCheck = ClockCheckInterval;
        DrawScore = 0;
        nullMoveAllowed = 1;
        iterationDepth = 4;
        MaxSearchPly = 46;
        postThinking = 0;
        for (PlyRecord& record : PlyStack) {
            record.currentClass = ClassQuiet;
            record.horizonThreshold = 2;
            record.list.extensionCarry() = 0;
        }
    }

    // Other suites share the engine state: leave it as a fresh engine has it.
    void TearDown() override {
        ponderState = PonderNone;
        stopRequest = 0;
        nodeLimit = 0;
        DrawScore = 0;
        nullMoveAllowed = 1;
        postThinking = savedPost;
        analysisSearch = savedAnalysis;
        clearHash();
    }

    int savedPost = 1, savedAnalysis = 0;

    // The position becomes the search position with its keys; node is the ply
    // of the node that will search it (1 = root).
    static Position load(const std::string& fen, int node = 1) {
        Position position = fromFen(fen);
        position.indexKey = boardIndexKey(position);
        position.lockKey = boardLockKey(position);
        SearchPosition = position;
        PlyStack[node].list.checkInfo() = checkInfoFor(position);
        SavedState[node - 1] = position;
        return position;
    }

    // A node below the root: alphaBeta with the parent's ply node − 1.
    static int searchAt(int node, int depth, int alpha, int beta, Move* best = nullptr, int nullFlag = 0) {
        Move move = NoMove;
        const int score = alphaBeta(SearchPosition.sideToMove, node - 1, depth, alpha, beta, move, nullFlag);
        if (best) *best = move;
        return score;
    }

    // One root iteration at depth d as the root driver runs it; best is the
    // best move in and out.
    static int searchRootOnce(const Position& root, int d, Move& best) {
        SearchPosition = root;
        iterationDepth = d;
        int maxPly = 3 * d + 6;
        if (maxPly % 2 == 0) ++maxPly;
        MaxSearchPly = std::min(maxPly, 46);
        MoveList& list = PlyStack[1].list;
        list.checkInfo() = checkInfoFor(root);
        PlyStack[1].horizonThreshold = 2;
        if (list.checkInfo() != 0) {
            generateEvasions(root.sideToMove, SearchPosition, list);
            orderEvasions(list, best);
        } else {
            generateMoves(root.sideToMove, SearchPosition, list);
            orderCaptures(list, SearchPosition);
            addKnightPromotions(list, SearchPosition);
            mergeOrdered(best, list, Killer[1]);
        }
        return alphaBeta(root.sideToMove, 0, d, d - 9998, 9998 - d, best, 1);
    }

    // Iterative deepening from the root to depth.
    static int deepen(const Position& root, int depth, Move& best) {
        best = NoMove;
        int score = 0;
        for (int d = 1; d <= depth; ++d) score = searchRootOnce(root, d, best);
        return score;
    }

    static bool isLegal(const Position& position, Move move) {
        Move moves[256];
        const int count = generateLegalMoves(position, moves);
        return std::any_of(moves, moves + count, [&](Move m) { return ((m ^ move) & 0x3fff) == 0; });
    }
};
