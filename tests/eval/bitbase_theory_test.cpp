// The generated bitbase files against endgame theory, and against themselves:
// for random positions of each file the stored verdict must follow from the
// verdicts after every legal move, found with the engine's own move generator
// and make move, looked up in the files or decided in the trivial endings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/bitbase.h"
#include "eval/bitbase_index.h"
#include "eval/tables.h"
#include "bitbase_test_support.h"
#include "board_fen.h"

namespace {

constexpr int Unknown = -1;

Position fromFen(const std::string& text) {
    Position position;
    EXPECT_EQ(parseFen(position, text.c_str(), static_cast<int>(text.size())), 1) << text;
    return position;
}

std::string fenOf(const Position& position) {
    char text[FenBufferSize];
    writeFen(text, position);
    return text;
}

class BitbaseTheoryTest : public GeneratedBitbasesTest {};

// ---- what the files (and the trivial endings) say about "side wins" ----

struct Material {
    int pawns[3] = {}, pieces[3] = {}, pieceType[3] = {};
    int pawnSquare[3][2] = {};
};

Material materialOf(const Position& position) {
    Material m;
    for (int row = 0; row < 8; ++row)
        for (int file = 0; file < 8; ++file) {
            const int square = squareOf(file, row), code = position.board[square];
            if (code == Empty || (code & 7) == KingType) continue;
            const int side = code > Border ? Black : White;
            if ((code & 7) == PawnType) {
                if (m.pawns[side] < 2) m.pawnSquare[side][m.pawns[side]] = square;
                ++m.pawns[side];
            } else {
                ++m.pieces[side];
                m.pieceType[side] = code & 7;
            }
        }
    return m;
}

int rowInOwnFrame(int side, int square) {
    const int s = bitbaseSquare(square);
    return bitbaseRow(side == White ? s : turnBoard(s));
}

// A king with a queen or a rook against a bare king wins unless the bare king,
// to move, is stalemated or takes the piece.
int heavyPieceAgainstBareKing(const Position& position, int strongSide) {
    if (position.sideToMove == strongSide) return 1;
    Move moves[256];
    const int count = generateLegalMoves(position, moves);
    if (count == 0) return inCheck(position.sideToMove, position) ? 1 : 0;
    for (int k = 0; k < count; ++k)
        if (position.board[moveTo(moves[k])] != Empty) return 0;
    return 1;
}

int sideWinsByMoves(const Position& position, int side);

// 1 when `side` wins with best play, 0 when it does not, Unknown when neither
// the files nor a trivial rule decide it. A position whose side to move may
// take en passant is not in the files: it is decided by its moves.
int sideWins(const Position& position, int side) {
    const Material m = materialOf(position);
    const int other = side ^ 3;
    const bool bareOther = m.pawns[other] == 0 && m.pieces[other] == 0;
    if (m.pawns[side] == 0 && m.pieces[side] == 0) return 0;
    if (bareOther && m.pawns[side] == 0 && m.pieces[side] == 1) {
        const int type = m.pieceType[side];
        if (type == BishopType || type == KnightType) return 0;
        return heavyPieceAgainstBareKing(position, side);
    }
    if (m.pieces[White] + m.pieces[Black] == 0) {
        if (m.pawns[White] > 0 && m.pawns[Black] > 0 && (probeKpkp(position, White) == NoProbe ||
                                                          probeKppkp(position) == NoProbe))
            return sideWinsByMoves(position, side);
        if (bareOther && m.pawns[side] == 1) return probeKpk(position) == 0 ? 1 : 0;
        if (bareOther && m.pawns[side] == 2) return probeKppk(position) == 0 ? 1 : 0;
        if (m.pawns[side] == 1 && m.pawns[other] == 1) return probeKpkp(position, side);
        if (m.pawns[side] == 2 && m.pawns[other] == 1) {
            const int verdict = probeKppkp(position);
            return verdict == NoVerdict ? Unknown : verdict == 0 ? 1 : 0;
        }
        return Unknown;
    }
    // A pawn against a rook or a queen: the files know when the piece side wins.
    if (m.pawns[other] == 1 && m.pieces[other] == 0 && m.pawns[side] == 0 && m.pieces[side] == 1) {
        if (m.pieceType[side] == RookType) {
            if (rowInOwnFrame(other, m.pawnSquare[other][0]) > 4) return Unknown;   // the table's pawn rows only
            const int verdict = probeKpkr(position);
            return verdict == NoVerdict ? Unknown : verdict == 0 ? 1 : 0;
        }
        if (m.pieceType[side] == QueenType) {
            const int verdict = probeKpkq(position);
            return verdict == NoVerdict ? Unknown : verdict == 0 ? 1 : 0;
        }
    }
    return Unknown;
}

// The same question answered one move deeper: from the verdicts after each
// legal move, underpromotions included.
int sideWinsByMoves(const Position& position, int side) {
    Move moves[256];
    const int count = generateLegalMoves(position, moves);
    const bool ourMove = position.sideToMove == side;
    if (count == 0) return !ourMove && inCheck(position.sideToMove, position) ? 1 : 0;
    bool unknown = false;
    for (int k = 0; k < count; ++k) {
        const int from = moveFrom(moves[k]), to = moveTo(moves[k]);
        const bool promotes = (position.board[from] & 7) == PawnType && (to < A7 || to > H2);
        for (int piece = promotes ? BishopType : QueenType; piece <= QueenType; ++piece) {
            Position next = position;
            uint32_t changed = 0, prior = 0;
            makeMove(next, moves[k], changed, prior, piece);
            next.sideToMove = static_cast<uint8_t>(position.sideToMove ^ 3);
            const int v = sideWins(next, side);
            if (v == Unknown) unknown = true;
            else if (ourMove && v == 1) return 1;
            else if (!ourMove && v == 0) return 0;
        }
    }
    if (unknown) return Unknown;
    return ourMove ? 0 : 1;
}

// ---- endgame theory ----

enum Probe { Kpk, Kppk, KpkpWhite, KpkpBlack, Kppkp, Kpkr, Kpkq };

int probe(Probe which, const Position& position) {
    switch (which) {
    case Kpk: return probeKpk(position);
    case Kppk: return probeKppk(position);
    case KpkpWhite: return probeKpkp(position, White);
    case KpkpBlack: return probeKpkp(position, Black);
    case Kppkp: return probeKppkp(position);
    case Kpkr: return probeKpkr(position);
    case Kpkq: return probeKpkq(position);
    }
    return NoVerdict;
}

TEST_F(BitbaseTheoryTest, VerdictsAgreeWithEndgameTheory) {
    const struct {
        const char* what;
        const char* fen;
        Probe probe;
        int bit;
    } cases[] = {
        {"king on the sixth before its pawn wins, side to move", "3k4/8/3K4/3P4/8/8/8/8 w - - 0 1", Kpk, 0},
        {"king on the sixth before its pawn wins, other to move", "3k4/8/3K4/3P4/8/8/8/8 b - - 0 1", Kpk, 0},
        {"king on the sixth before a knight pawn wins", "1k6/8/1K6/1P6/8/8/8/8 b - - 0 1", Kpk, 0},
        {"rook pawn with the defender in the corner draws", "k7/8/K7/P7/8/8/8/8 w - - 0 1", Kpk, 1},
        {"defending king in front of the pawn draws", "4k3/8/4P3/4K3/8/8/8/8 w - - 0 1", Kpk, 1},
        {"defending king in front, other to move", "4k3/8/4P3/4K3/8/8/8/8 b - - 0 1", Kpk, 1},
        {"Black's pawn: king on the third before it wins", "8/8/8/8/3p4/3k4/8/3K4 w - - 0 1", Kpk, 0},
        {"doubled rook pawns, king in the corner", "k7/8/8/P7/P7/8/8/7K w - - 0 1", Kppk, 1},
        {"doubled rook pawns, king in the corner, other to move", "k7/8/8/P7/P7/8/8/7K b - - 0 1", Kppk, 1},
        {"doubled rook pawns for Black, king in the corner", "7k/8/8/8/7p/7p/8/7K b - - 0 1", Kppk, 1},
        {"protected pair with its king wins", "7k/8/3PP3/3K4/8/8/8/8 b - - 0 1", Kppk, 0},
        {"race: White queens first and stops the pawn", "8/P7/8/7k/7p/8/8/4K3 w - - 0 1", KpkpWhite, 1},
        {"race: so Black does not win", "8/P7/8/7k/7p/8/8/4K3 w - - 0 1", KpkpBlack, 0},
        {"race: Black queens first", "4k3/8/8/7P/7K/8/p7/8 b - - 0 1", KpkpBlack, 1},
        {"race: so White does not win", "4k3/8/8/7P/7K/8/p7/8 b - - 0 1", KpkpWhite, 0},
        {"blocked rook pawns, both kings in time: White", "k7/8/8/p7/P7/8/8/7K w - - 0 1", KpkpWhite, 0},
        {"blocked rook pawns, both kings in time: Black", "k7/8/8/p7/P7/8/8/7K w - - 0 1", KpkpBlack, 0},
        {"outside passed pawn beside a blocked pair wins", "8/8/3k4/P3p3/4P3/3K4/8/8 w - - 0 1", Kppkp, 0},
        {"rook against a pawn escorted on the sixth draws", "7K/8/8/8/8/1pk5/8/7R w - - 0 1", Kpkr, 1},
        {"rook wins the unprotected pawn", "1r6/8/8/1k6/P7/8/8/7K b - - 0 1", Kpkr, 0},
        {"queen against a rook pawn on the seventh draws", "6Q1/7K/8/8/8/8/pk6/8 w - - 0 1", Kpkq, 1},
        {"queen against a bishop pawn on the seventh draws", "6Q1/7K/8/8/8/8/1kp5/8 w - - 0 1", Kpkq, 1},
        {"queen against a rook pawn, White's pawn", "8/PK6/8/8/8/8/8/6qk b - - 0 1", Kpkq, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(probe(c.probe, fromFen(c.fen)), c.bit) << c.what << ": " << c.fen;
}

// ---- consistency ----

struct Piece {
    char letter;
    int square;   // bitbase square 0..63
};

// A FEN of the pieces with the given side to move, colours exchanged and the
// board turned over when `turned`.
std::string fenOfPieces(std::vector<Piece> pieces, bool whiteToMove, bool turned) {
    char board[64] = {};
    for (Piece& piece : pieces) {
        if (turned) {
            piece.square ^= 56;
            piece.letter = static_cast<char>(piece.letter ^ 0x20);
        }
        board[piece.square] = piece.letter;
    }
    return boardFen(board, whiteToMove != turned);
}

bool kingsApart(int a, int b) {
    return std::abs(bitbaseRow(a) - bitbaseRow(b)) > 1 || std::abs(bitbaseFile(a) - bitbaseFile(b)) > 1;
}

struct Ending {
    const char* name;
    int side;                        // the side whose win the file records (White's view)
    int whiteKingLast;               // White's king on squares 0..whiteKingLast
    const char* letters;             // the men after the kings
    int minSquare[3], maxSquare[3];  // and their squares
    bool blockedPair;                // a third man, White's pawn, right in front of Black's
};

// Samples positions of an ending; for each whose stored verdict is known,
// checks it against the verdicts one move deeper. Returns how many were decided.
int checkEnding(const Ending& ending, int samples, std::mt19937& random) {
    int decided = 0;
    const int men = static_cast<int>(std::string(ending.letters).size());
    for (int n = 0; n < samples; ++n) {
        std::vector<Piece> pieces = {{'K', static_cast<int>(random() % (ending.whiteKingLast + 1))},
                                     {'k', static_cast<int>(random() % 64)}};
        for (int k = 0; k < men; ++k) {
            const int span = ending.maxSquare[k] - ending.minSquare[k] + 1;
            pieces.push_back({ending.letters[k], ending.minSquare[k] + static_cast<int>(random() % span)});
        }
        if (ending.blockedPair) pieces.push_back({'P', pieces[3].square + 8});
        bool clash = !kingsApart(pieces[0].square, pieces[1].square);
        for (size_t a = 0; a < pieces.size(); ++a)
            for (size_t b = a + 1; b < pieces.size(); ++b) clash |= pieces[a].square == pieces[b].square;
        if (clash) continue;
        const bool turned = random() % 2;
        const std::string fen = fenOfPieces(pieces, random() % 2, turned);
        Position position;
        if (!parseFen(position, fen.c_str(), static_cast<int>(fen.size()))) continue;
        if (inCheck(position.sideToMove ^ 3, position)) continue;
        const int probing = turned ? (ending.side ^ 3) : ending.side;
        const int stored = sideWins(position, probing);
        if (stored == Unknown) continue;
        const int deeper = sideWinsByMoves(position, probing);
        if (deeper == Unknown) continue;
        ++decided;
        EXPECT_EQ(stored, deeper) << ending.name << " " << fenOf(position) << " for "
                                  << (probing == White ? "White" : "Black");
    }
    return decided;
}

TEST_F(BitbaseTheoryTest, StoredVerdictsFollowFromTheVerdictsAfterEachMove) {
    constexpr int Samples = 20000;
    const Ending endings[] = {
        {"KPK", White, 63, "P", {8}, {55}, false},
        {"KPPK", White, 63, "PP", {8, 8}, {55, 55}, false},
        {"KPKP for White", White, 63, "Pp", {8, 8}, {55, 55}, false},
        {"KPKP for Black", Black, 63, "Pp", {8, 8}, {55, 55}, false},
        {"KPPKP", White, 63, "Pp", {8, 8}, {55, 47}, true},
        {"KPKR", Black, 63, "Pr", {8, 0}, {39, 63}, false},
        {"KPKQ", Black, 23, "Pq", {8, 0}, {23, 63}, false},
    };
    std::mt19937 random(20261222);
    for (const Ending& ending : endings) {
        const int decided = checkEnding(ending, Samples, random);
        // Most samples must be decided, or the check proves little.
        EXPECT_GT(decided, Samples / 20) << ending.name;
    }
}

}  // namespace
