/*
 * Builds positions by hand: clearPosition lays out an empty bordered board with empty piece lists,
 * and placePiece then adds one piece at a time. Clearing has to come first, because a piece is
 * accepted only on an Empty square and only if its side's list has a slot for it. Each accepted
 * piece goes into the list, the counts and the board; the square sets and sums are then rebuilt
 * from the board, so they follow it whatever was dropped.
 */
#include "board/position.h"

#include <cstring>

#include "board/bitboard.h"
#include "board/colour.h"
#include "board/geometry.h"
#include "board/keys.h"
#include "board/piece_tables.h"

namespace {

constexpr int PawnSlotCount = LastPawnSlot + 1;
constexpr int LastRow = 7;

// Rows are ten cells wide with the files in columns 2 to 9, so cell 29 is h8, 30 and 31 are
// border, and 32 is a7.
bool onBoardCell(int cell) {
    const int column = cell % 10;
    return cell >= A8 && cell <= H1 && column >= 2;
}

// Stable exchange sort of the pawn slots by file: empty slots (file 0) first,
// then a- to h-file, pawns on one file keeping their order. Always the same 28
// compare-and-swap steps, so equal set-ups give equal lists.
void sortPawnSlots(uint8_t* list) {
    // Each pass carries the lowest remaining file down to index pass. The strict comparison is
    // what keeps pawns of one file in order.
    for (int pass = 0; pass < PawnSlotCount - 1; ++pass)
        for (int low = PawnSlotCount - 2; low >= pass; --low)
            if (FileOf[list[low]] > FileOf[list[low + 1]]) {
                const uint8_t keep = list[low];
                list[low] = list[low + 1];
                list[low + 1] = keep;
            }
}

int firstFreePawnSlot(const uint8_t* list) {
    for (int slot = FirstPawnSlot; slot <= LastPawnSlot; ++slot)
        if (list[slot] == EmptySlot) return slot;
    return -1;
}

// The slot a non-pawn piece goes to, or -1 when it has to be dropped.
int slotForPiece(const uint8_t* list, int type) {
    int first = -1, second = -1;
    switch (type) {
        case KnightType: first = FirstKnightSlot, second = SecondKnightSlot; break;
        case BishopType: first = FirstBishopSlot, second = SecondBishopSlot; break;
        case RookType: first = QueensideRookSlot, second = KingsideRookSlot; break;
        case QueenType: first = second = QueenSlot; break;
        default: return -1;
    }
    // Slots fill in order of arrival, so the first rook placed takes the queenside slot wherever
    // it stands. A third knight or second queen borrows a pawn slot, and is dropped if eight pawns
    // already fill them.
    if (list[first] == EmptySlot) return first;
    if (list[second] == EmptySlot) return second;
    return firstFreePawnSlot(list);
}

template <int Side>
void placeOnList(Position& position, int square, int row, int code) {
    using C = Colour<Side>;
    uint8_t* list = C::pieces(position);
    const int type = code & 7;
    if (type == PawnType) {
        // Each early return comes before any write, so a dropped piece leaves list, counts and
        // board agreeing.
        if (row == 0 || row == LastRow) return;   // no pawns on the back ranks
        const int slot = firstFreePawnSlot(list);
        if (slot < 0) return;
        list[slot] = static_cast<uint8_t>(square);
        ++C::pawnCount(position);
        position.board[square] = static_cast<uint8_t>(code);
        sortPawnSlots(list);
        return;
    }
    if (type == KingType) {
        if (list[KingSlot] != EmptySlot) return;   // a second king is ignored
        list[KingSlot] = static_cast<uint8_t>(square);
        position.board[square] = static_cast<uint8_t>(code);
        return;
    }
    const int slot = slotForPiece(list, type);
    if (slot < 0) return;
    list[slot] = static_cast<uint8_t>(square);
    position.board[square] = static_cast<uint8_t>(code);
    ++C::pieceCount(position);
    if (type == BishopType || type == KnightType) ++C::minorCount(position);
}

// Set-up is the one place where the sums are taken from the board itself.
void recomputeSums(Position& position) {
    int pst = 0, whiteMaterial = 0, blackMaterial = 0;
    for (int square = A8; square <= H1; ++square) {
        const int code = position.board[square];
        if (code == Empty || code == Border || (code & 7) == KingType) continue;
        pst += PieceSquareTable[code][square];
        // Masking with 7 reads the positive white value for black too, so both totals are
        // positive: a white queen against a black rook gives 960 - 510 = 450.
        if (code < Border) whiteMaterial += PieceValue[code & 7];
        else blackMaterial += PieceValue[code & 7];
    }
    position.pstScore = static_cast<int16_t>(pst);
    position.whiteMaterial = static_cast<int16_t>(whiteMaterial);
    position.blackMaterial = static_cast<int16_t>(blackMaterial);
    position.materialBalance = static_cast<int16_t>(whiteMaterial - blackMaterial);
    position.pawnKey = computePawnKey(position);
}

}  // namespace

void clearPosition(Position& position) {
    // Zeroing the whole struct also clears any padding, which samePosition compares.
    std::memset(&position, 0, sizeof position);
    for (int cell = 0; cell < BoardCells; ++cell)
        position.board[cell] = onBoardCell(cell) ? Empty : Border;
    position.sideToMove = White;
    position.epSquare = NoEpSquare;
    position.ply = 1;
    position.irreversiblePly = 1;
    std::memset(position.blackPieces, EmptySlot, sizeof position.blackPieces);
    std::memset(position.whitePieces, EmptySlot, sizeof position.whitePieces);
}

void placePiece(Position& position, int file, int row, int code) {
    if (file < 0 || file > 7 || row < 0 || row > LastRow) return;
    const int type = code & 7;
    // The type test catches codes inside the range that name no piece, such as 9, whose low bits
    // give 1.
    if (code < WhitePawn || code > BlackKing || code == Border || type < PawnType) return;
    const int square = squareOf(file, row);
    if (position.board[square] != Empty) return;
    if (code < Border) placeOnList<White>(position, square, row, code);
    else placeOnList<Black>(position, square, row, code);
    setSideSquares<White>(position, squaresOnBoard(position.board, White));
    setSideSquares<Black>(position, squaresOnBoard(position.board, Black));
    // Reads PieceSquareTable, which must be filled before pieces are placed or pstScore comes out
    // wrong.
    recomputeSums(position);
}

void setStartPosition(Position& destination) {
    static constexpr char StartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    parseFen(destination, StartFen, static_cast<int>(sizeof StartFen - 1));
}

// Slot order and ply count as well, so the same pieces held in different slots compare unequal.
bool samePosition(const Position& a, const Position& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
