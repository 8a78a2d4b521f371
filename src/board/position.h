#pragma once
// The position record: a fixed-size, pointer-free mailbox board with piece
// lists, counts, material and piece-square sums and occupancy bitboards kept
// up to date by move making, so that it can be copied with a plain byte copy.
#include <cstdint>

// Sides.
constexpr int White = 1;
constexpr int Black = 2;
constexpr int otherSide(int side) { return side ^ 3; }

// Piece codes (one byte per board square). code & 7 is the piece type; codes
// above 8 are black, 2..7 white, 8 is the border.
constexpr int Empty = 0;
constexpr int PawnType = 2, BishopType = 3, KnightType = 4, RookType = 5, QueenType = 6, KingType = 7;
constexpr int WhitePawn = 2, WhiteBishop = 3, WhiteKnight = 4, WhiteRook = 5, WhiteQueen = 6, WhiteKing = 7;
constexpr int Border = 8;
constexpr int BlackPawn = 10, BlackBishop = 11, BlackKnight = 12, BlackRook = 13, BlackQueen = 14, BlackKing = 15;
constexpr int BlackCodeOffset = 8;
constexpr const char PieceLetters[] = "..PBNRQK..pbnrqk.";

// Squares: 22 + 10 * row + file, file 0 = a-file, row 0 = 8th rank.
constexpr int squareOf(int file, int row) { return 22 + 10 * row + file; }
enum Square : int {
    A8 = 22, B8, C8, D8, E8, F8, G8, H8,
    A7 = 32, B7, C7, D7, E7, F7, G7, H7,
    A6 = 42, B6, C6, D6, E6, F6, G6, H6,
    A5 = 52, B5, C5, D5, E5, F5, G5, H5,
    A4 = 62, B4, C4, D4, E4, F4, G4, H4,
    A3 = 72, B3, C3, D3, E3, F3, G3, H3,
    A2 = 82, B2, C2, D2, E2, F2, G2, H2,
    A1 = 92, B1, C1, D1, E1, F1, G1, H1,
};
constexpr int NoEpSquare = 120;
constexpr int BoardCells = 122;     // 120 mailbox cells and two trailing border cells
constexpr int StepUp = -10;         // one rank towards rank 8

// Piece-list slots (fixed meaning for the life of a piece).
constexpr int EmptySlot = 1;        // an empty slot holds the border square 1
constexpr int FirstPawnSlot = 0, LastPawnSlot = 7;
constexpr int FirstKnightSlot = 8, SecondKnightSlot = 9;
constexpr int FirstBishopSlot = 10, SecondBishopSlot = 11;
constexpr int QueensideRookSlot = 12, KingsideRookSlot = 13;
constexpr int QueenSlot = 14, KingSlot = 15;

// Castling-right bits in whiteCastleLost / blackCastleLost.
constexpr int QueensideLost = 1, KingsideLost = 2, NoCastling = 3;

struct Position {
    uint8_t board[BoardCells];
    uint8_t sideToMove;
    uint8_t epSquare;
    int32_t pawnKey;
    uint32_t lockKey;
    uint32_t indexKey;
    uint16_t ply;
    uint16_t irreversiblePly;
    int16_t pstScore;
    int16_t materialBalance;
    int16_t whiteMaterial;
    int16_t blackMaterial;
    uint8_t whiteCastleLost;
    uint8_t blackCastleLost;
    uint8_t whitePieceCount;
    uint8_t blackPieceCount;
    uint8_t blackPawnCount;
    uint8_t whitePawnCount;
    uint8_t blackMinorCount;
    uint8_t whiteMinorCount;
    uint8_t blackPieces[16];
    uint8_t whitePieces[16];
    // The squares of White's and of Black's pieces as bitboards
    // (board/bitboard.h reads and writes them), kept by move making and taken
    // back with the rest of the record; two words each, so that the record
    // has no padding on either word size.
    uint32_t whiteSquares[2];
    uint32_t blackSquares[2];
};
// No padding anywhere, on 32 and 64 bits: positions are compared byte for byte.
static_assert(sizeof(Position) == 204, "Position must stay packed");

void clearPosition(Position& position);
void placePiece(Position& position, int file, int row, int code);
void setStartPosition(Position& destination);

// Reads FEN text into destination; 1 on success, 0 (destination untouched) on
// rejection. No side effects on the engine state.
int parseFen(Position& destination, const char* text, int length);
// Writes the four FEN fields (en passant always "-") and a terminating zero.
// out must hold at least FenBufferSize characters.
constexpr int FenBufferSize = 96;
void writeFen(char* out, const Position& position);

// Bytewise equality of two records.
bool samePosition(const Position& a, const Position& b);
