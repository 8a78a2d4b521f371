// The pawn-ending bitbases where en passant can matter, against a small
// forward solver: plain minimax with the engine's own legal move generator
// (which plays en passant) from sampled positions in which a double step is
// possible, down to positions whose verdict en passant can no longer change.
//
// Those leaves are: a lone pawn (KPK, itself checked against independent
// tablebases), a queen or rook against a bare king, a side with nothing left,
// and pawn endings in which no pawn on its second rank has an enemy pawn on a
// neighbouring file that could still stand beside it after a double step: the
// files' verdicts there do not depend on en passant at all. Every line on which
// a double step may still be met en passant is searched move by move.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/bitbase.h"
#include "eval/tables.h"
#include "bitbase_test_support.h"
#include "board_fen.h"

namespace {

constexpr int Unknown = -1;
constexpr int MaxDepth = 7;   // plies searched beyond the sampled position at most

std::string fenOf(const Position& position) {
    char text[FenBufferSize];
    writeFen(text, position);
    return text;
}

// Board, side to move and en-passant square: the move counters do not matter here.
std::string keyOf(const Position& position) {
    std::string key(66, '\0');
    for (int row = 0; row < 8; ++row)
        for (int file = 0; file < 8; ++file) key[row * 8 + file] = static_cast<char>(position.board[squareOf(file, row)]);
    key[64] = static_cast<char>(position.sideToMove);
    key[65] = static_cast<char>(position.epSquare);
    return key;
}

struct Men {
    int pawns[3] = {}, pieces[3] = {}, pieceType[3] = {};
};

Men menOf(const Position& position) {
    Men m;
    for (int row = 0; row < 8; ++row)
        for (int file = 0; file < 8; ++file) {
            const int code = position.board[squareOf(file, row)];
            if (code == Empty || (code & 7) == KingType) continue;
            const int side = code > Border ? Black : White;
            if ((code & 7) == PawnType) ++m.pawns[side];
            else ++m.pieces[side], m.pieceType[side] = code & 7;
        }
    return m;
}

bool pawnOf(const Position& position, int side, int file, int row) {
    if (file < 0 || file > 7) return false;
    return position.board[squareOf(file, row)] == (side == White ? WhitePawn : BlackPawn);
}

// Could a double step still land beside an enemy pawn that may take it? A
// pawn on its second rank, and an enemy pawn on a neighbouring file that has
// not yet passed the square beside the double step's end. Files of pawns only
// change by captures, which leave the ending.
bool enPassantMayArise(const Position& position) {
    for (int file = 0; file < 8; ++file)
        for (int side : {White, Black}) {
            const int homeRow = side == White ? 6 : 1;
            if (!pawnOf(position, side, file, homeRow)) continue;
            for (int row = 0; row < 8; ++row) {
                const bool notPassed = side == White ? row <= 4 : row >= 3;
                if (notPassed && (pawnOf(position, side ^ 3, file - 1, row) || pawnOf(position, side ^ 3, file + 1, row)))
                    return true;
            }
        }
    return false;
}

bool enPassantNow(const Position& position) {
    const int ep = position.epSquare;
    if (ep == NoEpSquare) return false;
    const int behind = ep + (position.sideToMove == White ? 10 : -10);
    const int pawn = position.sideToMove == White ? WhitePawn : BlackPawn;
    if (position.board[behind - 1] != pawn && position.board[behind + 1] != pawn) return false;
    Move moves[256];
    const int count = generateLegalMoves(position, moves);
    for (int k = 0; k < count; ++k)
        if (moveTo(moves[k]) == position.epSquare && (position.board[moveFrom(moves[k])] & 7) == PawnType) return true;
    return false;
}

// A queen or rook against a bare king wins unless the bare king, to move, is
// stalemated or takes the piece.
int heavyPieceAgainstBareKing(const Position& position, int strongSide) {
    if (position.sideToMove == strongSide) return 1;
    Move moves[256];
    const int count = generateLegalMoves(position, moves);
    if (count == 0) return inCheck(position.sideToMove, position) ? 1 : 0;
    for (int k = 0; k < count; ++k)
        if (position.board[moveTo(moves[k])] != Empty) return 0;
    return 1;
}

// The file's answer to "does side win?" for the ending of the position, or
// Unknown where no file holds it.
int fileVerdict(const Position& position, int side) {
    const Men m = menOf(position);
    const int other = side ^ 3;
    if (m.pieces[White] + m.pieces[Black] != 0) return Unknown;
    if (m.pawns[side] == 1 && m.pawns[other] == 1) {
        const int bit = probeKpkp(position, side);
        return bit == 0 || bit == 1 ? bit : Unknown;
    }
    if (m.pawns[side] == 2 && m.pawns[other] == 0) {
        const int bit = probeKppk(position);
        return bit == 0 || bit == 1 ? 1 - bit : Unknown;
    }
    if (m.pawns[side] == 2 && m.pawns[other] == 1) {
        const int bit = probeKppkp(position);   // NoVerdict when the single pawn is not blocked
        return bit == 0 || bit == 1 ? 1 - bit : Unknown;
    }
    return Unknown;
}

// The verdicts en passant can no longer change; Unknown elsewhere.
int leafVerdict(const Position& position, int side) {
    const Men m = menOf(position);
    const int other = side ^ 3;
    if (m.pawns[side] == 0 && m.pieces[side] == 0) return 0;
    if (m.pieces[White] + m.pieces[Black] == 0) {
        if (m.pawns[side] == 1 && m.pawns[other] == 0) return probeKpk(position) == 0 ? 1 : 0;
        if (enPassantNow(position) || enPassantMayArise(position)) return Unknown;
        return fileVerdict(position, side);
    }
    if (m.pawns[other] == 0 && m.pieces[other] == 0 && m.pawns[side] == 0 && m.pieces[side] == 1) {
        const int type = m.pieceType[side];
        if (type == BishopType || type == KnightType) return 0;
        return heavyPieceAgainstBareKing(position, side);
    }
    return Unknown;
}

class ForwardSolver {
public:
    explicit ForwardSolver(int side) : side_(side) {}

    // Does side win? Searched to depth plies at most, the position itself
    // always expanded.
    int solve(const Position& root, int depth) {
        for (int d = 1; d <= depth && nodes_ < NodeBudget; ++d) {
            const int v = search(root, d, true);
            if (v != Unknown) return v;
        }
        return Unknown;
    }
    bool metEnPassant() const { return metEnPassant_; }

private:
    int search(const Position& position, int depth, bool root) {
        if (!root) {
            const int leaf = leafVerdict(position, side_);
            if (leaf != Unknown) return leaf;
            if (depth == 0) return Unknown;
        }
        if (++nodes_ > NodeBudget) return Unknown;   // searched too long: left undecided
        const std::string key = keyOf(position);
        if (const auto found = settled_.find(key); found != settled_.end()) return found->second;
        if (enPassantNow(position)) metEnPassant_ = true;

        Move moves[256];
        const int count = generateLegalMoves(position, moves);
        const bool ourMove = position.sideToMove == side_;
        int result = Unknown;
        if (count == 0) {
            result = !ourMove && inCheck(position.sideToMove, position) ? 1 : 0;
        } else {
            bool unknown = false;
            for (int k = 0; k < count && result == Unknown; ++k) {
                const int from = moveFrom(moves[k]), to = moveTo(moves[k]);
                const bool promotes = (position.board[from] & 7) == PawnType && (to < A7 || to > H2);
                for (int piece = promotes ? BishopType : QueenType; piece <= QueenType; ++piece) {
                    Position next = position;
                    uint32_t changed = 0, prior = 0;
                    makeMove(next, moves[k], changed, prior, piece);
                    const int v = search(next, depth - 1, false);
                    if (v == Unknown) unknown = true;
                    else if (ourMove == (v == 1)) {
                        result = v;
                        break;
                    }
                }
            }
            if (result == Unknown && !unknown) result = ourMove ? 0 : 1;
        }
        if (result != Unknown) settled_.emplace(key, result);
        return result;
    }

    static constexpr long NodeBudget = 2000;
    int side_;
    long nodes_ = 0;
    bool metEnPassant_ = false;
    std::unordered_map<std::string, int> settled_;
};

class BitbaseEnPassantTest : public GeneratedBitbasesTest {};

// Squares 0..63, a8 = 0; White's pawns move towards row 0.
int at(int file, int row) { return row * 8 + file; }

struct Sample {
    char board[64] = {};
    bool whiteToMove = true;
};

bool place(Sample& s, int square, char letter) {
    if (s.board[square]) return false;
    s.board[square] = letter;
    return true;
}

// The position, with colours exchanged and the board turned over when asked.
std::string fenOfSample(const Sample& s, bool turned) {
    if (!turned) return boardFen(s.board, s.whiteToMove);
    char board[64] = {};
    for (int square = 0; square < 64; ++square)
        if (s.board[square]) board[square ^ 56] = static_cast<char>(s.board[square] ^ 0x20);
    return boardFen(board, !s.whiteToMove);
}

enum class Ending { Kpkp, Kppk, Kppkp };

// White has a pawn on its second rank free to make a double step; for KPKP
// and KPPKP Black's pawn stands on a neighbouring file, on the row the double
// step reaches half of the time. In KPPKP that black pawn is blocked by a
// white pawn directly in front of it.
bool sample(Ending ending, std::mt19937& random, Sample& s) {
    s = Sample{};
    const int file = static_cast<int>(random() % 8);
    if (!place(s, at(file, 6), 'P')) return false;
    if (ending == Ending::Kppk) {
        if (!place(s, static_cast<int>(8 + random() % 48), 'P')) return false;
    } else {
        const int side = file == 0 ? 1 : file == 7 ? -1 : (random() % 2 ? 1 : -1);
        const int row = random() % 2 ? 4 : static_cast<int>(1 + random() % 4);
        if (!place(s, at(file + side, row), 'p')) return false;
        if (ending == Ending::Kppkp && !place(s, at(file + side, row + 1), 'P')) return false;
    }
    if (s.board[at(file, 5)] || s.board[at(file, 4)]) return false;
    if (!place(s, static_cast<int>(random() % 64), 'K') || !place(s, static_cast<int>(random() % 64), 'k'))
        return false;
    s.whiteToMove = random() % 2;
    return true;
}

struct Tally {
    int sampled = 0, settled = 0, throughEnPassant = 0;
};

Tally checkEnding(Ending ending, int samples, std::mt19937& random) {
    Tally tally;
    while (tally.sampled < samples) {
        Sample s;
        if (!sample(ending, random, s)) continue;
        const bool turned = random() % 2;
        const std::string fen = fenOfSample(s, turned);
        Position position;
        if (!parseFen(position, fen.c_str(), static_cast<int>(fen.size()))) continue;   // kings touching
        if (inCheck(position.sideToMove ^ 3, position)) continue;
        const int pawnSide = turned ? Black : White;   // the side of the double step
        // KPKP records each side's win; the others the win of the side with two pawns.
        const int side = ending == Ending::Kpkp && random() % 2 ? pawnSide ^ 3 : pawnSide;
        const int stored = fileVerdict(position, side);
        if (stored == Unknown) continue;
        ++tally.sampled;
        ForwardSolver solver(side);
        const int searched = solver.solve(position, MaxDepth);
        if (searched == Unknown) continue;
        ++tally.settled;
        if (solver.metEnPassant()) ++tally.throughEnPassant;
        EXPECT_EQ(stored, searched) << fenOf(position) << ": does " << (side == White ? "White" : "Black")
                                    << " win?";
    }
    return tally;
}

TEST_F(BitbaseEnPassantTest, VerdictsAgreeWithAForwardSearchThatPlaysEnPassant) {
    std::mt19937 random(20261222);
    const struct {
        const char* name;
        Ending ending;
        int samples;
        bool enPassant;   // en passant can occur in these samples
    } rows[] = {
        {"KPKP", Ending::Kpkp, 3000, true},
        {"KPPKP", Ending::Kppkp, 3000, true},
        {"KPPK", Ending::Kppk, 1000, false},
    };
    for (const auto& row : rows) {
        const Tally tally = checkEnding(row.ending, row.samples, random);
        std::printf("%-6s %d sampled, %d settled, %d of them through an en-passant capture\n", row.name,
                    tally.sampled, tally.settled, tally.throughEnPassant);
        // The check must decide most samples, and where en passant can occur
        // many of them must have met it, or it proves little.
        EXPECT_GT(tally.settled, row.samples / 2) << row.name;
        if (row.enPassant) {
            EXPECT_GT(tally.throughEnPassant, row.samples / 10) << row.name;
        }
    }
}

// Pawn endings that turn on an en-passant capture, against the verdicts the
// files must give: the forward search above finds the same.
TEST_F(BitbaseEnPassantTest, EndingsDecidedByEnPassant) {
    const struct {
        const char* what;
        const char* fen;
        int side;
        int wins;
    } cases[] = {
        {"...d5 is met by exd6 e.p.: Black does not win", "8/K1kp4/8/4P3/8/8/8/8 w - - 0 1", Black, 0},
        {"...Kb6 Kb2 Kc5 c4 bxc3 e.p.: White does not win", "8/8/8/k7/1p6/1P6/K1P5/8 b - - 0 1", White, 0},
        {"White does not win", "8/8/8/6K1/1p6/1P6/2P1k3/8 b - - 0 1", White, 0},
    };
    for (const auto& c : cases) {
        Position position;
        ASSERT_EQ(parseFen(position, c.fen, static_cast<int>(std::string(c.fen).size())), 1) << c.fen;
        EXPECT_EQ(fileVerdict(position, c.side), c.wins) << c.what << ": " << c.fen;
    }
}

}  // namespace
