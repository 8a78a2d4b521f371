#pragma once
// FEN text of a board given as 64 piece letters (0 = empty), a8 first.
#include <string>

inline std::string boardFen(const char (&board)[64], bool whiteToMove) {
    std::string fen;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = board[row * 8 + file];
            if (!c) { ++empty; continue; }
            if (empty) fen += static_cast<char>('0' + empty), empty = 0;
            fen += c;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (row < 7) fen += '/';
    }
    return fen + (whiteToMove ? " w - - 0 1" : " b - - 0 1");
}
