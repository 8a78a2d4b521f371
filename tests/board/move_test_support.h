#pragma once
// Small helpers for the move tests: positions from FEN or from a piece list,
// and moves as coordinate text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/keys.h"
#include "board/move.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/tables.h"

class BoardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildEvalTables();
        keyRandom();
    }
};

inline Position fromFen(const std::string& text) {
    Position position;
    EXPECT_EQ(parseFen(position, text.c_str(), static_cast<int>(text.size())), 1) << text;
    return position;
}

inline int squareNamed(const char* name) { return squareOf(name[0] - 'a', '8' - name[1]); }

inline std::string squareName(int square) {
    return {static_cast<char>('a' + (square - 22) % 10), static_cast<char>('8' - (square - 22) / 10)};
}

// Castling moves print as the king's two squares.
inline std::string coordinates(Move move) {
    if (isCastling(move)) return std::string(moveFrom(move) <= WhiteLongCastleCode ? "e1" : "e8") + squareName(moveTo(move));
    return squareName(moveFrom(move)) + squareName(moveTo(move));
}

// "e2e4 e2e3 ..." for one part of a list.
// Appends a word to a blank-separated list.
inline void appendWord(std::string& text, const std::string& word) {
    if (!text.empty()) text += ' ';
    text += word;
}

inline std::string captureTexts(const MoveList& list) {
    std::string text;
    for (int k = 1; k <= list.captureCount(); ++k) appendWord(text, coordinates(list.capture(k)));
    return text;
}

inline std::string quietTexts(const MoveList& list) {
    std::string text;
    for (int k = 1; k <= list.quietCount(); ++k) appendWord(text, coordinates(list.quiet(k)));
    return text;
}

// An empty board with the given pieces ("Ke1", "qd8", ...): upper case White.
// Sets up positions a FEN would refuse (a side not to move in check).
inline Position fromPieces(const std::vector<std::string>& pieces, int side) {
    Position position;
    clearPosition(position);
    for (const std::string& piece : pieces) {
        const std::string letters = "PBNRQKpbnrqk";
        const int index = static_cast<int>(letters.find(piece[0]));
        const int code = (index % 6) + 2 + (index >= 6 ? BlackCodeOffset : 0);
        placePiece(position, piece[1] - 'a', '8' - piece[2], code);
    }
    position.sideToMove = static_cast<uint8_t>(side);
    position.whiteCastleLost = position.blackCastleLost = NoCastling;
    return position;
}
