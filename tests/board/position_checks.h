/*
 * Recounts a position's derived fields from its board array and compares them with what the record
 * stores, so that a field left stale by a placement or a move shows up. The squares give the sums
 * and counts, the piece lists are matched against the squares, then totals and occupancy are
 * compared; the first mismatch ends the check with its own message. Pawn key, castling rights,
 * en-passant square and ply are not compared, so a test that cares about them must check them
 * itself.
 */
#pragma once
// Consistency checks shared by the board tests: what a position record must
// satisfy whatever produced it, counted independently from the board.
#include <gtest/gtest.h>

#include <string>

#include "board/bitboard.h"
#include "board/position.h"
#include "eval/tables.h"

inline ::testing::AssertionResult recordAgreesWithBoard(const Position& p) {
    int pieces[3] = {}, pawns[3] = {}, minors[3] = {}, material[3] = {}, pst = 0;
    for (int square = A8; square <= H1; ++square) {
        const int code = p.board[square];
        if (FileOf[square] == 0) {
            if (code != Border) return ::testing::AssertionFailure() << "border cell " << square << " holds " << code;
            continue;
        }
        // Empty has to be skipped first, because the next line gives any remaining code to one
        // side or the other by comparing it with Border.
        if (code == Empty) continue;
        const int side = code < Border ? White : Black;
        const int type = code & 7;
        // Kings enter none of the totals: the record keeps them out of material, piece-square
        // score and piece counts.
        if (type == KingType) continue;
        // Both sides are added with the same sign, so the black tables must already hold negated
        // values.
        pst += PieceSquareTable[code][square];
        material[side] += PieceValue[type];
        if (type == PawnType) ++pawns[side];
        else ++pieces[side];
        if (type == BishopType || type == KnightType) ++minors[side];
    }
    for (const uint8_t* list : {p.whitePieces, p.blackPieces}) {
        const bool white = list == p.whitePieces;
        for (int slot = 0; slot < 16; ++slot) {
            const int square = list[slot];
            if (square == EmptySlot) continue;
            const int code = p.board[square];
            const bool own = white ? (code >= WhitePawn && code <= WhiteKing) : code > Border;
            if (!own) return ::testing::AssertionFailure() << (white ? "white" : "black") << " slot " << slot << " names square " << square << " holding " << code;
            // Holds in both directions: a king outside slot 15 fails, and so does another piece in
            // it.
            if ((slot == KingSlot) != ((code & 7) == KingType)) return ::testing::AssertionFailure() << "king not in slot 15";
        }
    }
    int listed = 0, onBoard = 0;
    for (int slot = 0; slot < 16; ++slot) listed += (p.whitePieces[slot] != EmptySlot) + (p.blackPieces[slot] != EmptySlot);
    for (int square = A8; square <= H1; ++square) onBoard += FileOf[square] != 0 && p.board[square] != Empty;
    // The loop above starts from the lists and cannot notice a piece on the board that has no
    // slot; the totals can.
    if (listed != onBoard) return ::testing::AssertionFailure() << listed << " listed pieces, " << onBoard << " on the board";
    if (p.board[120] != Border || p.board[121] != Border) return ::testing::AssertionFailure() << "trailing cells";
    if (p.whitePawnCount != pawns[White] || p.blackPawnCount != pawns[Black]) return ::testing::AssertionFailure() << "pawn counts";
    if (p.whitePieceCount != pieces[White] || p.blackPieceCount != pieces[Black]) return ::testing::AssertionFailure() << "piece counts";
    if (p.whiteMinorCount != minors[White] || p.blackMinorCount != minors[Black]) return ::testing::AssertionFailure() << "minor counts";
    if (p.whiteMaterial != material[White] || p.blackMaterial != material[Black]) return ::testing::AssertionFailure() << "material " << p.whiteMaterial << "/" << p.blackMaterial;
    if (p.materialBalance != material[White] - material[Black]) return ::testing::AssertionFailure() << "balance";
    if (p.pstScore != pst) return ::testing::AssertionFailure() << "pstScore " << p.pstScore << " board says " << pst;
    Bitboard white = 0, black = 0;
    for (int row = 0; row < 8; ++row)
        for (int file = 0; file < 8; ++file) {
            const int code = p.board[squareOf(file, row)];
            // Bit 0 is a8 and bit 63 is h1: e1, at row 7 and file 4, is bit 60.
            const Bitboard bit = Bitboard(1) << (8 * row + file);
            if (code != Empty) (code < Border ? white : black) |= bit;
        }
    if (sideSquares<White>(p) != white || sideSquares<Black>(p) != black)
        return ::testing::AssertionFailure() << "occupancy " << std::hex << sideSquares<White>(p) << "/"
                                             << sideSquares<Black>(p) << " board says " << white << "/" << black;
    return ::testing::AssertionSuccess();
}

inline std::string fenOf(const Position& p) {
    char text[FenBufferSize];
    writeFen(text, p);
    return text;
}
