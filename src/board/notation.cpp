// Move text in and out. Reading is a tolerant scanner that turns text into at
// most two squares, a piece and a promotion choice, and a matcher that looks
// the move up among the legal moves: nothing that is not a legal move is ever
// played, whatever the text.
#include "board/notation.h"

#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/piece_tables.h"

std::atomic<int> pendingPromotion{QueenType};
std::atomic<int> lastTradeSquare{0};

namespace {

constexpr int Missing = -1;
constexpr int EvenTradeMargin = 70;
constexpr int EvenTradeMinimum = 200;

bool isCastleLetter(char c) { return c == 'O' || c == 'o' || c == '0'; }
bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }
int rowOfDigit(char c) { return '8' - c; }

int pieceOfLetter(char c) {
    switch (c) {
    case 'B': return BishopType;
    case 'N': return KnightType;
    case 'R': return RookType;
    case 'Q': return QueenType;
    case 'K': return KingType;
    case 'p': return PawnType;
    default: return 0;
    }
}

// A pawn or a second king on the last rank is no chess move: every letter
// but the three minor choices, 'p' and 'K' among them, reads as a queen.
int promotionOfLetter(char c) {
    switch (c) {
    case 'B': case 'b': return BishopType;
    case 'N': case 'n': return KnightType;
    case 'R': case 'r': return RookType;
    default: return QueenType;
    }
}

bool isPawnPromotion(const Position& position, Move move) {
    if (isCastling(move) || (position.board[moveFrom(move)] & 7) != PawnType) return false;
    return RankOf[moveTo(move)] == 8 || RankOf[moveTo(move)] == 1;
}

// The square a king standing on from reaches by castling two files towards
// to, as the castling move code (from field 124..127) with the king's
// destination, or the plain move when it is no castling.
Move castlingCodeFor(const Position& position, int side, int from, int to) {
    const int king = side == White ? position.whitePieces[KingSlot] : position.blackPieces[KingSlot];
    if (from != king || (to - from != 2 && from - to != 2)) return from + (to << 7);
    if (side == White) return to > from ? WhiteShortCastle : WhiteLongCastle;
    return to > from ? BlackShortCastle : BlackLongCastle;
}

void playMatched(Position& position, Move move, int promotionPiece, int record, GameRecord* game) {
    const Position before = position;
    const int captured = isCastling(move) ? Empty : position.board[moveTo(move)];
    const int capturer = isCastling(move) ? Empty : position.board[moveFrom(move)];
    const int capturedValue = PieceValue[captured & 7];
    const int difference = capturedValue - PieceValue[capturer & 7];
    const bool evenTrade = capturedValue > EvenTradeMinimum && difference < EvenTradeMargin && difference > -EvenTradeMargin;
    lastTradeSquare = evenTrade ? moveTo(move) : 0;
    uint32_t changed, prior;
    makeMove(position, move, changed, prior, promotionPiece);
    if (record == 1) recordMoveAs(game, move, before, promotionPiece);
}

}  // namespace

void scanMoveText(const char* text, const Position& position, int& fromFile, int& fromRow, int& toFile,
                  int& toRow, int& piece) {
    const char* c = text;
    // The cursor never moves past the terminating zero.
    auto next = [&c] { if (*c) ++c; };
    auto skipMark = [&c, &next] { if (*c == 'x' || *c == '-') next(); };

    if (isCastleLetter(c[0]) && c[1] == '-' && isCastleLetter(c[2])) {
        const int king = position.sideToMove == White ? position.whitePieces[KingSlot] : position.blackPieces[KingSlot];
        fromFile = (king - 22) % 10;
        fromRow = (king - 22) / 10;
        toRow = fromRow;
        const bool longCastle = c[3] == '-' && isCastleLetter(c[4]);
        toFile = longCastle ? fromFile - 2 : fromFile + 2;
        return;
    }

    const int colourOffset = position.sideToMove == White ? 0 : BlackCodeOffset;
    const int letterPiece = pieceOfLetter(*c);
    if (letterPiece) {
        next();
        skipMark();
    }
    piece = (letterPiece ? letterPiece : PawnType) + colourOffset;

    int firstFile = Missing, firstRow = Missing;
    if (*c == '-') next();
    if (isFileLetter(*c)) {
        firstFile = *c - 'a';
        next();
        skipMark();
    }
    if (*c == '-') next();
    if (isRankDigit(*c)) {
        firstRow = rowOfDigit(*c);
        next();
        skipMark();
    }

    if (isFileLetter(*c)) {
        fromFile = firstFile;
        toFile = *c - 'a';
        next();
        if (isRankDigit(*c)) {
            fromRow = firstRow;
            toRow = rowOfDigit(*c);
            next();
        } else {
            fromRow = Missing;
            toRow = firstRow;
        }
    } else {
        fromFile = Missing;
        fromRow = Missing;
        toFile = firstFile;
        toRow = firstRow;
    }

    if (*c == '=') next();
    pendingPromotion = promotionOfLetter(*c);
}

int playMatchingMove(Position& position, int fromFile, int fromRow, int toFile, int toRow, int side, int piece,
                     int record, GameRecord* game, int& outFrom, int& outTo) {
    if (toFile < 0 || toFile > 7 || toRow < 0 || toRow > 7) return 0;
    if (record == 1 && !recordHasRoom(position)) return 0;
    const bool fileGiven = fromFile >= 0 && fromFile <= 7;
    const bool rowGiven = fromRow >= 0 && fromRow <= 7;
    int to = squareOf(toFile, toRow);
    int from = 0;
    if (fileGiven && rowGiven) {
        const Move wanted = castlingCodeFor(position, side, squareOf(fromFile, fromRow), to);
        from = moveFrom(wanted);
        to = moveTo(wanted);
    }

    MoveList list;
    list.checkInfo() = inCheck(side, position);
    Position work = position;
    generateMoves(side, work, list);
    Move matched = 0;
    forEachMove(list, [&](Move move) {
        const int moveOrigin = moveFrom(move);
        if (moveTo(move) != to) return;
        // Castling codes name no square: only the coordinate form reaches them.
        const int mover = isCastling(move) ? Missing : position.board[moveOrigin];
        bool fits;
        if (fileGiven && rowGiven) fits = moveOrigin == from;
        else if (rowGiven) fits = mover == piece && RankOf[moveOrigin] == 8 - fromRow;
        else if (fileGiven) fits = mover == piece && FileOf[moveOrigin] == fromFile + 1;
        else fits = mover == piece;
        if (!fits) return;
        Position after = position;
        uint32_t changed, prior;
        makeMove(after, move, changed, prior, QueenType);
        if (inCheck(side, after)) return;
        matched = move;   // the last fitting move in list order wins
    });
    if (!matched) return 0;

    int promotion = pendingPromotion;
    if (promotion < BishopType || promotion > QueenType) {
        if (isPawnPromotion(position, matched)) return 0;
        promotion = QueenType;
    }
    outFrom = moveFrom(matched);
    outTo = moveTo(matched);
    playMatched(position, matched, promotion, record, game);
    return 1;
}

int readMove(const char* text, Position& position, int record, GameRecord* game) {
    if (std::strncmp(text, "Null", 4) == 0) {
        // Passing while in check would leave the king to be taken: refused
        // like any other illegal move.
        if (inCheck(position.sideToMove, position)) return 0;
        if (record == 1 && !recordHasRoom(position)) return 0;
        const Position before = position;
        position.sideToMove ^= 3;
        position.ply += 1;
        if (record == 1) recordMove(game, NullMoveRecord, before);
        return 1;
    }
    int fromFile = 1, fromRow = 1, toFile = 1, toRow = 1, piece = 0;
    scanMoveText(text, position, fromFile, fromRow, toFile, toRow, piece);
    if (toFile == Missing || toRow == Missing) return 0;
    int from, to;
    return playMatchingMove(position, fromFile, fromRow, toFile, toRow, position.sideToMove, piece, record, game,
                            from, to);
}

int playMoveCode(Position& position, Move move, int record) {
    // From and destination identify the move; the promotion field may differ
    // from the generated one (the search adds knight promotions, en-passant
    // evasions carry none), so it only chooses the promoted piece.
    const int wanted = move & 0x3fff;
    if (record == 1 && !recordHasRoom(position)) return 0;
    Move legal[256];
    const int count = generateLegalMoves(position, legal);
    for (int k = 0; k < count; ++k) {
        if ((legal[k] & 0x3fff) != wanted) continue;
        playMatched(position, legal[k], movePromotion(move), record, nullptr);
        return 1;
    }
    return 0;
}

namespace {

bool isMarker(int code) {
    const int low = code & 0xff;
    return low >= PvMarkerMateInOne && low <= PvMarkerMate;
}

const char* markerText(int code) {
    switch (code & 0xff) {
    case PvMarkerMateInOne: return "<mt>";
    case PvMarkerDraw: return "<draw>";
    case PvMarkerTable: return "<tt>";
    case PvMarkerMate: return "#mate";
    default: return "";
    }
}

// The promotion letter of a printed move: pawn moves carry a promotion field,
// other moves none, so a field on a move to the last rank is a promotion. A
// bishop promotion has field 0 and prints no letter.
char promotionLetter(int code, bool lowerCase) {
    const int to = moveTo(code);
    if (isCastling(code) || (RankOf[to] != 8 && RankOf[to] != 1)) return 0;
    switch ((code >> 14) & 3) {
    case 3: return lowerCase ? 'q' : 'Q';
    case 1: return lowerCase ? 'n' : 'N';
    case 2: return lowerCase ? 'r' : 'R';
    default: return 0;
    }
}

int castlingKingFrom(int code) {
    return moveFrom(code) <= WhiteLongCastleCode ? E1 : E8;
}

// A code that names no board square (an empty PV slot) prints as nothing.
bool namesSquares(int code) {
    const int from = moveFrom(code);
    const int to = moveTo(code);
    return (isCastling(code) || (from >= A8 && from <= H1 && FileOf[from])) && to >= A8 && to <= H1 && FileOf[to];
}

int coordinateForm(char* out, int code, bool lowerCase) {
    if (isMarker(code) || !namesSquares(code)) {
        out[0] = 0;
        return 0;
    }
    const int from = isCastling(code) ? castlingKingFrom(code) : moveFrom(code);
    char* end = writeSquare(writeSquare(out, from), moveTo(code));
    if (const char letter = promotionLetter(code, lowerCase)) *end++ = letter;
    *end++ = ' ';
    *end = 0;
    return static_cast<int>(end - out);
}

}  // namespace

int formatMove(char* out, int code, int style) {
    if (style == MoveTextStyleCoordinate) return coordinateForm(out, code, false);
    if (isMarker(code)) return std::snprintf(out, 16, "%s", markerText(code));
    if (!namesSquares(code)) {
        out[0] = 0;
        return 0;
    }
    const char checkMark = code & PvCheckFlag ? '+' : ' ';
    if (isCastling(code)) {
        const bool longCastle = moveFrom(code) == WhiteLongCastleCode || moveFrom(code) == BlackLongCastleCode;
        if (longCastle) return std::snprintf(out, 16, "o-o-o%c  ", checkMark);
        return std::snprintf(out, 16, style == MoveTextStyleLong ? "o-o%c    " : "o-o%c ", checkMark);
    }
    char* end = writeSquare(out, moveFrom(code));
    if (code & PvCaptureFlag) *end++ = 'x';
    else if (style == MoveTextStyleLong) *end++ = '-';
    end = writeSquare(end, moveTo(code));
    if (const char letter = promotionLetter(code, false)) *end++ = letter;
    if (code & PvCheckFlag) *end++ = '+';
    else if (style == MoveTextStyleLong) *end++ = ' ';
    *end++ = ' ';
    *end++ = ' ';
    *end = 0;
    return static_cast<int>(end - out);
}

int formatUciMove(char* out, int code) { return coordinateForm(out, code, true); }

void formatLongMove(char* out, int from, int to, const Position& position) {
    if (from >= WhiteShortCastleCode) {
        const bool longCastle = from == WhiteLongCastleCode || from == BlackLongCastleCode;
        std::strcpy(out, longCastle ? "O-O-O" : "O-O  ");
        return;
    }
    char* end = out;
    *end = 0;
    if (from < A8 || from > H1 || to < A8 || to > H1) return;
    const int type = position.board[from] & 7;
    if (type != PawnType && type >= BishopType) *end++ = "..pBNRQK"[type];
    end = writeSquare(end, from);
    *end++ = position.board[to] != Empty ? 'x' : '-';
    end = writeSquare(end, to);
    *end = 0;
}
