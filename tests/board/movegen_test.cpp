/*
 * Checks the move generators against fixed positions with known move lists, against one
 * overcrowded board that overfills the capture part, and against generateLegalMoves along random
 * games. The usual path is to build a Position with fromFen or fromPieces, store checkInfo in a
 * MoveList, call a generator, and read back the capture and quiet parts. Tests about order compare
 * coordinate text in list order, while tests about content compare sets or multisets, so that
 * order does not count. The evaluation tables and keys that BoardTest sets up are shared by all
 * tests of the suite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "board/attacks.h"
#include "board/gamerecord.h"
#include "board/makemove.h"
#include "move_test_support.h"

namespace {

class MoveGen : public BoardTest {};

// checkInfo has to be in the list before the call because generateMoves consults it: in the
// castling test the same position yields two castling moves with 0 and none with 1. The side to
// generate for comes from the position itself.
MoveList generated(Position& position, int checkInfo) {
    MoveList list;
    list.checkInfo() = checkInfo;
    generateMoves(position.sideToMove, position, list);
    return list;
}

// The expected order is pawns from file a to file h, single step before double step, then the
// knights. Eight pawns with two steps each fill entries 1 to 16, so entry 17 is the first knight
// move, b1a3.
TEST_F(MoveGen, StartPositionOrder) {
    Position position = fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const MoveList list = generated(position, 0);
    EXPECT_EQ(list.captureCount(), 0);
    EXPECT_EQ(quietTexts(list),
              "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
              "b1a3 b1c3 g1f3 g1h3");
    // 0xC000 covers bits 14 and 15, the promotion field. Pawn moves have it filled even far from
    // the last rank, whereas the knight move in entry 17 is built with 0 there.
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(list.quiet(k) & 0xC000, PawnPromotionField) << "pawn moves carry the queen";
    EXPECT_EQ(list.quiet(17), makeMoveCode(B1, A3, FirstKnightSlot, 0));

    Position black = fromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    EXPECT_EQ(quietTexts(generated(black, 0)),
              "a7a6 a7a5 b7b6 b7b5 c7c6 c7c5 d7d6 d7d5 e7e6 e7e5 f7f6 f7f5 g7g6 g7g5 h7h6 h7h5 "
              "b8a6 b8c6 g8f6 g8h6");
}

// A promotion by a plain push changes material, and it is listed with the captures, not with the
// quiet moves. The two generators order it differently: the full one puts e7e8 before e7d8 and
// e7f8, the capture generator puts it after them. Hence two expected texts per case.
TEST_F(MoveGen, PromotionsAndPawnCapturesInTheCapturePart) {
    struct Case {
        const char* name;
        const char* fen;
        const char* all;        // capture part of the full generator
        const char* captures;   // the capture generator
    };
    // White pawns take towards file a first and Black pawns towards file h first, so e7d8 precedes
    // e7f8 but e2f1 precedes e2d1. In the last case e6 is named as the en passant square while e5
    // is empty, and no capture may appear.
    const Case cases[] = {
        {"push to the last rank", "7k/4P3/8/8/8/8/8/K7 w - -", "e7e8", "e7e8"},
        {"push, then captures towards a then h", "3r1r1k/4P3/8/8/8/8/8/K7 w - -", "e7e8 e7d8 e7f8", "e7d8 e7f8 e7e8"},
        {"blocked pawn still takes", "3rn2k/4P3/8/8/8/8/8/K7 w - -", "e7d8", "e7d8"},
        {"black takes towards h first", "k7/8/8/8/8/8/4p3/3R1R1K b - -", "e2e1 e2f1 e2d1", "e2f1 e2d1 e2e1"},
        {"en passant", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6", "d5e6"},
        {"en passant square without a pawn behind it", "4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", "", ""},
    };
    for (const Case& c : cases) {
        Position position = fromFen(c.fen);
        const MoveList all = generated(position, 0);
        EXPECT_EQ(captureTexts(all), c.all) << c.name;
        MoveList captures;
        captures.checkInfo() = 0;
        generateCaptures(position.sideToMove, position, captures);
        EXPECT_EQ(captureTexts(captures), c.captures) << c.name;
        // Holds for en passant too: d5e6 ends on the sixth rank and still reports the queen, since
        // the field belongs to pawn moves in general.
        for (int k = 1; k <= all.captureCount(); ++k) EXPECT_EQ(movePromotion(all.capture(k)), QueenType) << c.name;
    }
}

// Splits the castling rules between two stages. The generator drops a castling move when checkInfo
// is set, a square between king and rook is occupied, the right is gone or the passing square is
// attacked. An attacked destination is left to the legality test.
TEST_F(MoveGen, Castling) {
    struct Case {
        const char* name;
        const char* fen;
        int checkInfo;
        const char* castles;        // castling moves among the quiet moves, in order
        const char* legalCastles;   // those that survive the legality test
    };
    // With a rook on g8 the move e1g1 is generated and later refused, as g1 is attacked. With the
    // rook on f8 it is not even generated, as the king would pass f1. A rook on b8 attacks only
    // b1, which the king never crosses, so e1c1 stays legal.
    const Case cases[] = {
        {"both sides free", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 0, "e1g1 e1c1", "e1g1 e1c1"},
        {"black both sides", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", 0, "e8g8 e8c8", "e8g8 e8c8"},
        {"never in check", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 1, "", ""},
        {"destination attacked: generated, then refused", "4k1r1/8/8/8/8/8/8/4K2R w K -", 0, "e1g1", ""},
        {"passing square attacked", "4kr2/8/8/8/8/8/8/4K2R w K -", 0, "", ""},
        {"b1 attacked does not matter", "1r2k3/8/8/8/8/8/8/R3K3 w Q -", 0, "e1c1", "e1c1"},
        {"b1 occupied", "4k3/8/8/8/8/8/8/RN2K3 w Q -", 0, "", ""},
        {"right lost", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", 0, "e1c1", "e1c1"},
    };
    for (const Case& c : cases) {
        Position position = fromFen(c.fen);
        const MoveList list = generated(position, c.checkInfo);
        std::string castles;
        forEachMove(list, [&](Move move) {
            if (isCastling(move)) appendWord(castles, coordinates(move));
        });
        EXPECT_EQ(castles, c.castles) << c.name;
        // checkInfo is only claimed in that case; the king is not really attacked.
        // generateLegalMoves is not given the claim and would return both castling moves, so there
        // is nothing to compare.
        if (c.checkInfo) continue;
        Move legal[256];
        const int count = generateLegalMoves(position, legal);
        std::string legalCastles;
        for (int k = 0; k < count; ++k)
            if (isCastling(legal[k])) appendWord(legalCastles, coordinates(legal[k]));
        EXPECT_EQ(legalCastles, c.legalCastles) << c.name;
    }
}

TEST_F(MoveGen, PromotedPieceInAPawnSlotMovesBeforeTheKnights) {
    Position position = fromPieces({"Ke1", "ke8", "Bc1", "Bf1", "Bd3", "Pa2", "Pb2", "Pc2", "Pe2", "Pf2", "Pg2", "Ph2", "Nb1"}, White);
    // Guards the premise: the third bishop must really stand in slot 3, among the pawn slots, or
    // the order checked below would say nothing about promoted pieces.
    ASSERT_EQ(position.whitePieces[3], D3);
    const MoveList list = generated(position, 1);
    int firstBishop = 0, firstKnight = 0;
    // Walking from the last entry down to the first leaves the lowest matching index in each
    // variable, so both end up at the first move of their piece.
    for (int k = list.quietCount(); k >= 1; --k) {
        if (moveFrom(list.quiet(k)) == D3) {
            firstBishop = k;
            EXPECT_EQ(moveSlot(list.quiet(k)), 3);
            EXPECT_EQ(list.quiet(k) & 0xC000, 0) << "a piece move carries no promotion field";
        }
        if (moveFrom(list.quiet(k)) == B1) firstKnight = k;
    }
    // Without this check a missing bishop move would leave 0, which is below any knight index and
    // would pass the comparison that follows.
    ASSERT_GT(firstBishop, 0);
    EXPECT_LT(firstBishop, firstKnight);
}

// Works as the reference for the evasion test. The texts carry no promotion letter and a set drops
// repeats, so callers that care about duplicates must count the list entries themselves.
std::set<std::string> legalSet(const Position& position) {
    Move moves[256];
    const int count = generateLegalMoves(position, moves);
    std::set<std::string> texts;
    for (int k = 0; k < count; ++k) texts.insert(coordinates(moves[k]));
    return texts;
}

TEST_F(MoveGen, EvasionsInOrder) {
    struct Case {
        const char* name;
        const char* fen;
        const char* captures;
        const char* quiets;   // nullptr: not checked in detail
    };
    // In the double check the bishop on h7 looks through e4 to d3, so d3 is barred along with f5,
    // and the rook on e8 bars e5 and e3. That leaves f4, f3, d4 and d5. In the pin case the rook
    // on d2 is held by the bishop on b4, so it can neither take on e5 nor step to e2.
    const Case cases[] = {
        {"every way to meet a rook check",
         "4k3/r1n5/3n4/3p1p2/4R2r/8/6b1/1K6 b - -", "d5e4 f5e4 d6e4 g2e4 h4e4", "e8f8 e8d7 e8f7 e8d8 c7e6"},
        {"double check: king moves, none along the rook's line", "4r2k/7b/8/8/4K3/8/8/8 w - -", "",
         "e4f4 e4f3 e4d4 e4d5"},
        {"en passant removes the checking pawn", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "e4d3 c5d4", nullptr},
        {"pinned defender may not take", "4k3/8/8/8/1b2r3/8/3R4/4K3 w - -", "", nullptr},
        {"pawns interpose with double steps", "4k3/8/8/8/r6K/8/1PPPPPP1/8 w - -", "", nullptr},
        {"white pawns take a checking knight, h-side first", "4k3/8/8/8/8/3n4/2P1P3/4K3 w - -", "e2d3 c2d3",
         nullptr},
    };
    for (const Case& c : cases) {
        Position position = fromFen(c.fen);
        const Position before = position;
        MoveList list;
        list.checkInfo() = checkInfoFor(position);
        // A position without a check would not exercise the evasion generator, so the case stops
        // here.
        ASSERT_NE(list.checkInfo(), 0) << c.name;
        generateEvasions(position.sideToMove, position, list);
        // The generator receives the position by non-const reference. Whatever it changes while
        // testing moves must be put back before it returns.
        EXPECT_TRUE(samePosition(position, before)) << c.name;
        EXPECT_EQ(captureTexts(list), c.captures) << c.name;
        if (c.quiets) {
            EXPECT_EQ(quietTexts(list), c.quiets) << c.name;
        }
        std::set<std::string> evasions;
        forEachMove(list, [&](Move move) { evasions.insert(coordinates(move)); });
        // A set keeps one copy of each text, so a move listed twice makes it smaller than the sum
        // of the two counts. The next check then compares contents alone.
        EXPECT_EQ(evasions.size(), static_cast<size_t>(list.captureCount() + list.quietCount())) << c.name << ": no duplicates";
        EXPECT_EQ(evasions, legalSet(position)) << c.name << ": exactly the legal moves";
    }
}

// Pseudo-legal moves counted square by square, independently of the generator.
void naiveMoves(const Position& position, std::vector<std::pair<int, int>>& captures,
                std::vector<std::pair<int, int>>& quiets) {
    // Handles White's pieces only. The code range passes over pawns, black men, empty squares and
    // the border squares that lie between one rank's file h and the next rank's file a.
    for (int from = A8; from <= H1; ++from) {
        const int code = position.board[from];
        if (code < WhiteBishop || code > WhiteKing) continue;
        const int type = code & 7;
        // Rows are ten squares apart, so 1 is one file to the right and 10 is one rank down. From
        // e4, square 66, the knight step -21 gives 45, which is d6.
        const std::vector<int> steps = type == KnightType   ? std::vector<int>{-21, -19, -12, -8, 8, 12, 19, 21}
                                       : type == BishopType ? std::vector<int>{9, -9, -11, 11}
                                       : type == RookType   ? std::vector<int>{1, -1, -10, 10}
                                                            : std::vector<int>{1, -1, 9, -9, -10, 10, -11, 11};
        const bool slides = type != KnightType && type != KingType;
        for (int step : steps) {
            for (int to = from + step;; to += step) {
                if (position.board[to] == Empty) quiets.push_back({from, to});
                else {
                    // Codes above Border are black men and count as captures, the king included.
                    // White men and the border just end the ray.
                    if (position.board[to] > Border) captures.push_back({from, to});
                    break;
                }
                if (!slides) break;
            }
        }
    }
}

TEST_F(MoveGen, CrowdedListNeverWritesPastItsParts) {
    // Nine white queens and fifteen black targets: more captures than the
    // capture part holds.
    const Position crowded = fromPieces({"Ka1", "Qa7", "Qb7", "Qc7", "Qd7", "Qe7", "Qf7", "Qg7", "Qh7", "Qd4", "Ra4", "Rh4",
                                         "Bc4", "Bf4", "Nb4", "Ng4", "ra8", "nb8", "bc8", "qd8", "ke8", "bf8", "ng8",
                                         "rh8", "pa6", "pb6", "pc6", "pd6", "pe6", "pf6", "pg6", "ph6"},
                                        White);
    std::vector<std::pair<int, int>> captures, quiets;
    naiveMoves(crowded, captures, quiets);
    // The first condition makes sure the capture part overflows. The second makes sure both parts
    // together still have room, so that no move has to be dropped and the full comparison below is
    // fair.
    ASSERT_GT(captures.size(), static_cast<size_t>(MaxCaptures));
    ASSERT_LE(captures.size() + quiets.size(), static_cast<size_t>(MaxCaptures + MaxQuiets));

    constexpr int32_t Guard = 0x5EADBEEF;
    for (int generator = 0; generator < 2; ++generator) {
        Position position = crowded;
        MoveList list;
        // Fills the whole array, the checkInfo entry included, which is why checkInfo is set only
        // afterwards. An entry that still holds Guard later was not written by the generator.
        std::fill(std::begin(list.entry), std::end(list.entry), Guard);
        list.checkInfo() = 1;
        if (generator == 0) generateMoves(White, position, list);
        else generateCaptures(White, position, list);
        const int expectedCaptures = std::min<int>(static_cast<int>(captures.size()), MaxCaptures);
        EXPECT_EQ(list.captureCount(), expectedCaptures);
        for (int entry = CaptureBase + 1 + list.captureCount(); entry <= CaptureBase + MaxCaptures; ++entry)
            EXPECT_EQ(list.entry[entry], Guard) << "capture part entry " << entry;
        // The quiet part runs up to CheckInfoEntry. Entries behind the last move must be
        // untouched, and checkInfo must still be 1, which would show a write one step too far.
        for (int entry = QuietBase + 1 + list.quietCount(); entry < CheckInfoEntry; ++entry)
            EXPECT_EQ(list.entry[entry], Guard) << "quiet part entry " << entry;
        EXPECT_EQ(list.checkInfo(), 1);

        // A multiset keeps repeats, so a move that was stored in both parts at the overflow point
        // would be noticed.
        std::multiset<std::pair<int, int>> listed;
        forEachMove(list, [&](Move move) { listed.insert({moveFrom(move), moveTo(move)}); });
        std::multiset<std::pair<int, int>> expected(captures.begin(), captures.end());
        if (generator == 0) expected.insert(quiets.begin(), quiets.end());
        EXPECT_EQ(listed, expected) << (generator == 0 ? "full" : "captures") << ": captures that overflow go on in the quiet part";
    }
}

std::multiset<std::pair<int, int>> squaresOf(const MoveList& list, bool capturesOnly) {
    std::multiset<std::pair<int, int>> moves;
    for (int k = 1; k <= list.captureCount(); ++k) moves.insert({moveFrom(list.capture(k)), moveTo(list.capture(k))});
    if (!capturesOnly)
        for (int k = 1; k <= list.quietCount(); ++k) moves.insert({moveFrom(list.quiet(k)), moveTo(list.quiet(k))});
    return moves;
}

// Random games from a fixed seed; at every position the generators must agree
// with the legal moves found by making every move on a copy.
TEST_F(MoveGen, GeneratorsAgreeAlongRandomGames) {
    // The standard fixes the output of mt19937 for a given seed, and it is used here with plain
    // remainders instead of library distributions, so the same games come up on each platform.
    std::mt19937 random(20261222);
    int checkedPositions = 0;
    for (int game = 0; game < 150; ++game) {
        Position position = fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
        for (int ply = 0; ply < 200; ++ply) {
            const int side = position.sideToMove;
            Move legal[256];
            const int count = generateLegalMoves(position, legal);
            std::multiset<std::pair<int, int>> legalSquares;
            for (int k = 0; k < count; ++k) legalSquares.insert({moveFrom(legal[k]), moveTo(legal[k])});
            const int checkInfo = checkInfoFor(position);
            ASSERT_EQ(checkInfo != 0, inCheck(side, position) != 0);
            // An empty legal list means mate or stalemate, depending only on whether the king is
            // in check; any legal move at all means HasLegalMove.
            ASSERT_EQ(mateStatus(position, side), count ? HasLegalMove : checkInfo ? Checkmated : Stalemated);

            // The generators work on a copy, and the comparison with the original at the end of
            // the ply shows that they restored it.
            Position work = position;
            MoveList list;
            list.checkInfo() = checkInfo;
            if (checkInfo) {
                generateEvasions(side, work, list);
                ASSERT_EQ(squaresOf(list, false), legalSquares) << "evasions, game " << game << " ply " << ply;
            } else {
                generateMoves(side, work, list);
                std::multiset<std::pair<int, int>> filtered;
                forEachMove(list, [&](Move move) {
                    // A king move is judged by its destination, any other move by whether it
                    // uncovers the king. Looking at the destination on the unchanged board is
                    // enough here because this branch runs only when the king is not in check, so
                    // no line piece is aiming through the king at the square behind it.
                    const bool king = moveSlot(move) == KingSlot;
                    if (!(king ? isAttacked(work, moveTo(move), side) : exposesOwnKing(side, work, move)))
                        filtered.insert({moveFrom(move), moveTo(move)});
                });
                ASSERT_EQ(filtered, legalSquares) << "pre-move legality, game " << game << " ply " << ply;
                MoveList captures;
                captures.checkInfo() = 0;
                generateCaptures(side, work, captures);
                // Compared as multisets, since the two generators place promotion pushes at
                // different points of the capture part.
                ASSERT_EQ(squaresOf(captures, true), squaresOf(list, true)) << "capture generator";
            }
            ASSERT_TRUE(samePosition(work, position));
            ++checkedPositions;
            if (count == 0 || insufficientMaterial(position) || fiftyMoveCount(position) >= 100) break;
            uint32_t changed, prior;
            // Any promotion piece, so that promoted pieces stand in pawn slots.
            const int promotion = BishopType + static_cast<int>(random() % 4);
            makeMove(position, legal[random() % count], changed, prior, promotion);
        }
    }
    // At most 150 * 200 = 30000 positions can be visited. The lower bound keeps the test from
    // passing on games that all stop after a few plies.
    EXPECT_GT(checkedPositions, 10000);
}

TEST_F(MoveGen, LegalMovesOfTheSideToMove) {
    struct Case {
        const char* fen;
        int count;
    };
    // In the last case b5c6 would take both pawns off the fifth rank and open the line from h5 to
    // a5. What remains is b5b6 and the king moves to a4, a6 and b6; b4 is covered by the pawn on
    // c5.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 20},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 48},
        {"7k/5QQ1/8/8/8/8/8/K7 b - -", 0},   // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", 0},   // stalemated
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", 4},   // en passant would expose the king
    };
    for (const Case& c : cases) {
        Move moves[256];
        EXPECT_EQ(generateLegalMoves(fromFen(c.fen), moves), c.count) << c.fen;
    }
}

}  // namespace
