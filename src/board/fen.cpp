/*
 * Converts between FEN text and a Position. Reading builds a scratch position in a fixed order:
 * the board first, then side, castling rights and en-passant square, because the later steps look
 * at the pieces already placed. Claims the board does not support are dropped, and the result is
 * copied out only if the whole position is acceptable. Writing walks the board row by row and then
 * adds the state fields.
 */
#include <cstring>

#include "board/attacks.h"
#include "board/position.h"

namespace {

constexpr int BoardSquares = 64;
// Neither White nor Black, so a text that names no side is still recognisable at the end and
// refused.
constexpr int SideNotGiven = 4;

// Reads FEN text with an explicit end: stops at the given length and at a zero byte.
struct FenCursor {
    const char* text;
    int length;
    int at = 0;

    // The length is tested before the byte is read, so the text needs no terminating zero if
    // length is right.
    bool more() const { return at < length && text[at] != 0; }
    char peek(int ahead = 0) const { return at + ahead < length && text[at + ahead] != 0 ? text[at + ahead] : 0; }
};

// Tries each piece code against its letter, skipping the border code and the one after it, which
// are not pieces. An unknown letter gives Empty, which readBoard passes over without counting a
// square.
int pieceCodeOfLetter(char letter) {
    for (int code = WhitePawn; code <= BlackKing; ++code)
        if (code != Border && code != Border + 1 && PieceLetters[code] == letter) return code;
    return Empty;
}

// Counts the 64 squares a8..h1; returns the count reached (64 or more when complete).
int readBoard(Position& scratch, FenCursor& cursor) {
    int counted = 0;
    while (cursor.more() && counted < BoardSquares) {
        const char c = cursor.peek();
        ++cursor.at;
        // Rounds up to the next row start, leaving the rest of a short row empty: after 5 squares
        // (5 + 7) / 8 * 8 is 8, while a full row stays at 8.
        if (c == '/') counted = (counted + 7) / 8 * 8;
        else if (c >= '1' && c <= '8') counted += c - '0';
        else if (const int code = pieceCodeOfLetter(c); code != Empty) {
            // The loop condition keeps counted below 64, so file and row both stay within 0..7.
            placePiece(scratch, counted % 8, counted / 8, code);
            ++counted;
        }
    }
    return counted;
}

// Brings the rook standing on the castling corner into its castling slot, so
// that castling always moves the rook that is on the corner.
void claimRookSlot(uint8_t* list, const uint8_t* board, int corner, int rookCode, int castlingSlot) {
    if (board[corner] != rookCode || list[castlingSlot] == corner) return;
    for (int slot = 0; slot < 16; ++slot)
        if (list[slot] == corner) {
            // Swapping, not overwriting, keeps whatever held the castling slot in the list.
            list[slot] = list[castlingSlot];
            list[castlingSlot] = static_cast<uint8_t>(corner);
            return;
        }
}

// Clears the lost flag even if no rook stands on the corner; checkCastlingPieces sets it again
// afterwards.
void grantRight(Position& scratch, char letter) {
    switch (letter) {
        case 'K':
            scratch.whiteCastleLost &= ~KingsideLost;
            claimRookSlot(scratch.whitePieces, scratch.board, H1, WhiteRook, KingsideRookSlot);
            break;
        case 'Q':
            scratch.whiteCastleLost &= ~QueensideLost;
            claimRookSlot(scratch.whitePieces, scratch.board, A1, WhiteRook, QueensideRookSlot);
            break;
        case 'k':
            scratch.blackCastleLost &= ~KingsideLost;
            claimRookSlot(scratch.blackPieces, scratch.board, H8, BlackRook, KingsideRookSlot);
            break;
        case 'q':
            scratch.blackCastleLost &= ~QueensideLost;
            claimRookSlot(scratch.blackPieces, scratch.board, A8, BlackRook, QueensideRookSlot);
            break;
    }
}

// Side, castling rights and en-passant square; the move counters are never read.
void readState(Position& scratch, FenCursor& cursor) {
    scratch.whiteCastleLost = NoCastling;
    scratch.blackCastleLost = NoCastling;
    // Counts the fields after the side: 1 once castling is read, 2 once en passant is. In "w - - "
    // each dash adds one; "KQkq" sets 1 however many letters it has.
    int fields = 0;
    while (cursor.more() && cursor.peek() != ';' && fields < 2) {
        const char c = cursor.peek();
        const char next = cursor.peek(1);
        ++cursor.at;
        // Only the first side letter counts. In "w KQkq b6" the b therefore falls through to the
        // square test below instead of setting Black.
        if (c == 'w' && scratch.sideToMove == SideNotGiven) scratch.sideToMove = White;
        else if (c == 'b' && scratch.sideToMove == SideNotGiven) {
            scratch.sideToMove = Black;
            scratch.ply = 2;
        } else if (c == 'K' || c == 'Q' || c == 'k' || c == 'q') {
            grantRight(scratch, c);
            fields = 1;
        }
        if (c == '-') ++fields;
        else if (c >= 'a' && c <= 'h' && next >= '1' && next <= '8') {
            // Rows count from the top, so e3 becomes file 4, row '8' - '3' = 5.
            scratch.epSquare = static_cast<uint8_t>(squareOf(c - 'a', '8' - next));
            fields = 2;
        }
    }
}

// A right survives only with both king and rook on their home squares; without the king both
// rights go.
void checkCastlingPieces(Position& scratch) {
    const uint8_t* board = scratch.board;
    if (board[E1] != WhiteKing) scratch.whiteCastleLost = NoCastling;
    if (board[E8] != BlackKing) scratch.blackCastleLost = NoCastling;
    if (board[A8] != BlackRook) scratch.blackCastleLost |= QueensideLost;
    if (board[H8] != BlackRook) scratch.blackCastleLost |= KingsideLost;
    if (board[A1] != WhiteRook) scratch.whiteCastleLost |= QueensideLost;
    if (board[H1] != WhiteRook) scratch.whiteCastleLost |= KingsideLost;
}

// An en-passant square is kept only where a pawn of the side not to move has
// just passed over it; any other square would make the next pawn move onto it
// remove a piece that is not there.
void checkEpSquare(Position& scratch) {
    const int ep = scratch.epSquare;
    if (ep == NoEpSquare) return;
    const uint8_t* board = scratch.board;
    // With White to move and e6 given, Black's pawn must stand on e5, with e6 and the e7 it came
    // from empty.
    const bool passedOver = scratch.sideToMove == White
        ? ep >= A6 && ep <= H6 && board[ep] == Empty && board[ep + 10] == BlackPawn && board[ep - 10] == Empty
        : ep >= A3 && ep <= H3 && board[ep] == Empty && board[ep - 10] == WhitePawn && board[ep + 10] == Empty;
    if (!passedOver) scratch.epSquare = NoEpSquare;
}

bool acceptable(const Position& scratch, int counted) {
    if (counted < BoardSquares) return false;
    if (scratch.sideToMove != White && scratch.sideToMove != Black) return false;
    // Must come before the check test, which uses both king squares as board indexes.
    if (scratch.whitePieces[KingSlot] == EmptySlot || scratch.blackPieces[KingSlot] == EmptySlot) return false;
    // The side that has just moved may not have left its king in check.
    return !inCheck(otherSide(scratch.sideToMove), scratch);
}

// Takes the pointer by reference so the caller's position in the text advances. The letters come
// kingside first: with "KQ" and only the queenside lost, it writes K. With both rights lost it
// writes nothing.
void writeCastling(char*& out, int lost, const char* both) {
    if (lost == 0) {
        *out++ = both[0];
        *out++ = both[1];
    } else if (lost == QueensideLost) *out++ = both[0];
    else if (lost == KingsideLost) *out++ = both[1];
}

}  // namespace

// Returns 1 on success and 0 on refusal, leaving destination untouched in that case.
int parseFen(Position& destination, const char* text, int length) {
    if (text == nullptr || length < 0) return 0;
    Position scratch;
    clearPosition(scratch);
    scratch.sideToMove = SideNotGiven;
    FenCursor cursor{text, length};
    const int counted = readBoard(scratch, cursor);
    readState(scratch, cursor);
    checkCastlingPieces(scratch);
    checkEpSquare(scratch);
    if (!acceptable(scratch, counted)) return 0;
    destination = scratch;
    return 1;
}

// The caller supplies the buffer. The longest text is 64 pieces, 7 slashes, 9 characters of state
// and the closing zero, 81 bytes in all.
void writeFen(char* out, const Position& position) {
    for (int row = 0; row < 8; ++row) {
        int emptyRun = 0;
        for (int file = 0; file < 8; ++file) {
            const int code = position.board[squareOf(file, row)];
            if (code == Empty) {
                ++emptyRun;
                continue;
            }
            // A run of empty squares is written only when a piece or the row's end closes it: two
            // empty, a white pawn, five empty gives "2P5".
            if (emptyRun) *out++ = static_cast<char>('0' + emptyRun);
            emptyRun = 0;
            *out++ = code < static_cast<int>(sizeof PieceLetters) ? PieceLetters[code] : '?';
        }
        if (emptyRun) *out++ = static_cast<char>('0' + emptyRun);
        if (row < 7) *out++ = '/';
    }
    *out++ = ' ';
    *out++ = position.sideToMove == White ? 'w' : 'b';
    *out++ = ' ';
    // The dash stands for both sides together, so it appears only when neither has any right left.
    if (position.whiteCastleLost == NoCastling && position.blackCastleLost == NoCastling) *out++ = '-';
    writeCastling(out, position.whiteCastleLost, "KQ");
    writeCastling(out, position.blackCastleLost, "kq");
    *out++ = ' ';
    *out++ = '-';
    *out = 0;
}
