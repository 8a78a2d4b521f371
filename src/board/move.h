#pragma once
// The 32-bit move code, the move list and the move classes.
#include <cstdint>

using Move = int32_t;

// Bits 0..6 from (or castling code 124..127), 7..13 to, 14..15 promotion
// (type − 3), 16..22 piece-list slot.
constexpr int moveFrom(Move m) { return m & 0x7f; }
constexpr int moveTo(Move m) { return (m >> 7) & 0x7f; }
constexpr int movePromotion(Move m) { return ((m & 0xffff) >> 14) + 3; }
constexpr int moveSlot(Move m) { return (m >> 16) & 0x7f; }
constexpr Move makeMoveCode(int from, int to, int slot, int promotionField) {
    return from + (to << 7) + (promotionField << 14) + (slot << 16);
}

constexpr Move NoMove = 0xFFFF;
constexpr Move MoveKeyMask = 0xFFFF;       // from, to, promotion: what the table keeps
constexpr int PawnPromotionField = 0xC000; // promotion field 3 (queen) on every generated pawn move
constexpr int KnightPromotionField = 1;

// Castling codes (the from field) and the full castling move values.
constexpr int WhiteShortCastleCode = 124, WhiteLongCastleCode = 125;
constexpr int BlackShortCastleCode = 126, BlackLongCastleCode = 127;
constexpr Move WhiteShortCastle = 0xFF17C, WhiteLongCastle = 0xFEF7D;
constexpr Move BlackShortCastle = 0xFCE7E, BlackLongCastle = 0xFCC7F;
constexpr bool isCastling(Move m) { return moveFrom(m) >= WhiteShortCastleCode; }

// Report flags in principal variations, and end-of-line markers (low byte).
constexpr Move PvCaptureFlag = 0x10000000;
constexpr Move PvCheckFlag = 0x40000000;
constexpr int PvMarkerMateInOne = 250;
constexpr int PvMarkerDraw = 252;
constexpr int PvMarkerTable = 253;
constexpr int PvMarkerQuiescence = 254;
constexpr int PvMarkerMate = 255;

// Move classes returned by makeMove; 22..99 is an even trade on that square.
constexpr int ClassCastle = 0;
constexpr int ClassUnevenCapture = 30990;
constexpr int ClassPawnCapture = 30991;
constexpr int ClassKingTakesNearSacrifice = 30994;
constexpr int ClassEnPassant = 30995;
constexpr int ClassQuiet = 30996;
constexpr int ClassLastPieceCaptured = 30999;
constexpr int ClassQueenWinning = 31000;   // the search's refined class for queen-winning moves
constexpr int ClassPawnToSeventh = 31002;
constexpr int ClassFreePawnToSixth = 31003;
constexpr int ClassQueenTakesShelterPawn = 31004;

// Move list: entry 0 quiet count, 1 capture count, captures in 3..52 (k-th in
// 2 + k), quiet moves from 53 on (k-th in 52 + k), then checkInfo and one
// entry for the search (extensionCarry). Captures that do not fit their part
// go on in the quiet part, and the quiet part holds every move a side can
// have: fifteen pieces with a queen's 27 moves, the king's eight and two
// castlings. No position reaches that (218 legal moves is the most), so no
// generator ever drops a move.
constexpr int CaptureBase = 2;
constexpr int QuietBase = 52;
constexpr int MaxCaptures = 50;
constexpr int MaxQuiets = 15 * 27 + 8 + 2;
constexpr int CheckInfoEntry = QuietBase + MaxQuiets + 1;
constexpr int ExtensionCarryEntry = CheckInfoEntry + 1;
constexpr int MoveListEntries = ExtensionCarryEntry + 1;
constexpr int DoubleCheck = 2;   // checkInfo value for two checkers

struct MoveList {
    int32_t entry[MoveListEntries];

    int32_t& quietCount() { return entry[0]; }
    int32_t& captureCount() { return entry[1]; }
    int32_t& checkInfo() { return entry[CheckInfoEntry]; }
    int32_t& extensionCarry() { return entry[ExtensionCarryEntry]; }
    int32_t quietCount() const { return entry[0]; }
    int32_t captureCount() const { return entry[1]; }
    int32_t checkInfo() const { return entry[CheckInfoEntry]; }
    Move capture(int k) const { return entry[CaptureBase + k]; }   // k from 1
    Move quiet(int k) const { return entry[QuietBase + k]; }       // k from 1
};

// Calls f(move) for every move of a generated list: captures first, then quiet moves.
template <typename F>
inline void forEachMove(const MoveList& list, F f) {
    for (int k = 1; k <= list.captureCount(); ++k) f(list.capture(k));
    for (int k = 1; k <= list.quietCount(); ++k) f(list.quiet(k));
}
