/*
 * The fixture prepares the state that the evaluation suites share: the tables are built once per
 * suite, and the pawn cache is emptied before each test so that no test reads entries left by
 * another. The helpers turn FEN text and square names into board types, and mirror a FEN purely as
 * text, without parsing it.
 */
#pragma once
// Positions from FEN for the evaluation tests, and the colour-flipped mirror
// of a FEN (ranks reversed, piece colours and side to move exchanged).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "board/keys.h"
#include "board/position.h"
#include "eval/pawns.h"
#include "eval/tables.h"

class EvalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildEvalTables();
        keyRandom();
    }
    void SetUp() override { clearPawnHash(); }
};

inline Position fromFen(const std::string& text) {
    Position position;
    // A failed parse marks the test as failed but does not stop it, so the position is still
    // returned.
    EXPECT_EQ(parseFen(position, text.c_str(), static_cast<int>(text.size())), 1) << text;
    return position;
}

// Rows count down from rank 8, so c6 gives file 2 and row 2.
inline int squareNamed(const char* name) { return squareOf(name[0] - 'a', '8' - name[1]); }

inline std::string mirrorFen(const std::string& fen) {
    const size_t space = fen.find(' ');
    std::vector<std::string> ranks;
    std::string board = fen.substr(0, space), rank;
    for (char c : board) {
        if (c == '/') { ranks.push_back(rank); rank.clear(); }
        else rank += c;
    }
    ranks.push_back(rank);
    std::reverse(ranks.begin(), ranks.end());
    std::string out;
    for (size_t i = 0; i < ranks.size(); ++i) {
        if (i) out += '/';
        for (char c : ranks[i]) out += std::isalpha(static_cast<unsigned char>(c)) ? (std::isupper(c) ? char(std::tolower(c)) : char(std::toupper(c))) : c;
    }
    std::string rest = space == std::string::npos ? "w - -" : fen.substr(space + 1);
    const char side = rest[0] == 'w' ? 'b' : 'w';
    std::string castling = rest.size() > 2 ? rest.substr(2, rest.find(' ', 2) - 2) : "-";
    std::string flipped;
    for (char c : castling) flipped += c == '-' ? c : (std::isupper(c) ? char(std::tolower(c)) : char(std::toupper(c)));
    // Swapping case turns KQkq into kqKQ; sorting restores the usual KQkq order.
    std::sort(flipped.begin(), flipped.end(), [](char a, char b) {
        auto rankOf = [](char c) { return std::string("KQkq-").find(c); };
        return rankOf(a) < rankOf(b);
    });
    // The en passant field is written as "-" whatever the input held.
    return out + ' ' + side + ' ' + flipped + " -";
}
