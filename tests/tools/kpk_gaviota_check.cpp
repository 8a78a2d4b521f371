// Compares the win/draw verdict of the engine's KPK bitbase, probed through the
// engine's own FEN reader and probe, with the Gaviota tablebases for every
// legal king-and-pawn-against-king position, both sides to move and both
// colours holding the pawn. Prints each disagreement as a FEN.
//   kpk_gaviota_check KPK.qbb GAVIOTA_DIRECTORY
#include <cstdio>
#include <string>

#include <gtb-probe.h>

#include "board/keys.h"
#include "board/position.h"
#include "eval/bitbase.h"
#include "eval/tables.h"
#include "../eval/board_fen.h"

namespace {

// Caps the printed mismatches only; the total goes on counting.
constexpr int MaxReported = 20;

// Row 0 is the eighth rank, so e4 is 36, with file 4 and row 4; in Gaviota's numbering it becomes
// 4 + 8 * 3 = 28.
int fileOf(int square) { return square & 7; }
int rowOf(int square) { return square >> 3; }
// Gaviota numbers a1 = 0 .. h8 = 63; ours a8 = 0 .. h1 = 63.
unsigned gaviotaSquare(int square) { return static_cast<unsigned>(fileOf(square) + 8 * (7 - rowOf(square))); }

// Compares files and rows separately, so h5 and a4, whose numbers differ by one, are not
// neighbours.
bool adjacent(int a, int b) {
    const int df = fileOf(a) - fileOf(b), dr = rowOf(a) - rowOf(b);
    return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

std::string fenOf(char whiteKing, int wk, char blackKing, int bk, char pawn, int p, bool whiteToMove) {
    char board[64];
    // Zero marks an empty square. The three men must stand on different squares, or a later one
    // would replace an earlier one; main skips such placements first.
    for (char& c : board) c = 0;
    board[wk] = whiteKing;
    board[bk] = blackKing;
    board[p] = pawn;
    return boardFen(board, whiteToMove);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kpk_gaviota_check KPK.qbb GAVIOTA_DIRECTORY\n");
        return 2;
    }
    buildEvalTables();
    keyRandom();
    // Setup problems return 2, which keeps them apart from the 1 that reports real disagreements.
    if (!loadBitbase(KpkBitbase, argv[1])) {
        std::fprintf(stderr, "kpk_gaviota_check: %s not loaded\n", argv[1]);
        return 2;
    }
    const char** paths = tbpaths_add(tbpaths_init(), argv[2]);
    tb_init(0, tb_CP4, paths);
    // The cache is 32 MiB; the second argument sets how much of it goes to win/draw/loss data, the
    // only kind probed here.
    tbcache_init(32 * 1024 * 1024, 96);
    // Without this test a wrong directory would turn every position into a "no result" mismatch.
    if (!(tb_availability() & 1)) {
        std::fprintf(stderr, "kpk_gaviota_check: no 3-man tablebases in %s\n", argv[2]);
        return 2;
    }

    long compared = 0, mismatches = 0;
    // Walks 2 * 2 * 64 * 64 * 48 = 786432 placements before filtering; the pawn stays off the
    // first and last ranks.
    for (int pawnSide = 0; pawnSide < 2; ++pawnSide)
        for (int stm = 0; stm < 2; ++stm)
            for (int wk = 0; wk < 64; ++wk)
                for (int bk = 0; bk < 64; ++bk)
                    for (int pawn = 8; pawn < 56; ++pawn) {
                        if (wk == bk || wk == pawn || bk == pawn || adjacent(wk, bk)) continue;
                        const bool whitePawn = pawnSide == 0, whiteToMove = stm == 0;
                        // The pawn gives check with its side to move: not a legal position.
                        const int attacked = whitePawn ? bk : wk;
                        // White pawns move towards row 0. A white pawn on e4 (36) has e5 (28)
                        // ahead, so it attacks a king on d5 or f5: same row as 28, file one less
                        // or one more. Comparing rows and files keeps edge pawns from wrapping
                        // round the board.
                        const int forward = whitePawn ? -8 : 8;
                        if (whitePawn == whiteToMove && rowOf(attacked) == rowOf(pawn + forward) &&
                            (fileOf(attacked) == fileOf(pawn) - 1 || fileOf(attacked) == fileOf(pawn) + 1))
                            continue;
                        const std::string fen = fenOf('K', wk, 'k', bk, whitePawn ? 'P' : 'p', pawn, whiteToMove);
                        Position position;
                        // A rejected FEN counts as a mismatch but not as a comparison, so it still
                        // makes the run fail.
                        if (!parseFen(position, fen.c_str(), static_cast<int>(fen.size()))) {
                            std::printf("rejected FEN %s\n", fen.c_str());
                            ++mismatches;
                            continue;
                        }
                        const int drawBit = probeKpk(position);
                        // Gaviota reads each list up to its end marker. The king takes the first
                        // slot, the pawn may take the second, and the third stays as the marker.
                        unsigned whiteSquares[3] = {gaviotaSquare(wk), tb_NOSQUARE, tb_NOSQUARE};
                        unsigned blackSquares[3] = {gaviotaSquare(bk), tb_NOSQUARE, tb_NOSQUARE};
                        unsigned char whitePieces[3] = {tb_KING, tb_NOPIECE, tb_NOPIECE};
                        unsigned char blackPieces[3] = {tb_KING, tb_NOPIECE, tb_NOPIECE};
                        if (whitePawn) whiteSquares[1] = gaviotaSquare(pawn), whitePieces[1] = tb_PAWN;
                        else blackSquares[1] = gaviotaSquare(pawn), blackPieces[1] = tb_PAWN;
                        unsigned info = tb_UNKNOWN;
                        const int found = tb_probe_WDL_hard(whiteToMove ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE,
                                                            tb_NOSQUARE, tb_NOCASTLE, whiteSquares, blackSquares,
                                                            whitePieces, blackPieces, &info);
                        ++compared;
                        // The only acceptable answers are a draw or a win for the pawn's side. A
                        // failed probe or any other result is a mismatch whatever the bitbase
                        // says.
                        const bool gaviotaDraw = found && info == tb_DRAW;
                        const bool gaviotaWin = found && info == (whitePawn ? tb_WMATE : tb_BMATE);
                        if ((!gaviotaDraw && !gaviotaWin) || drawBit != (gaviotaDraw ? 1 : 0)) {
                            if (++mismatches <= MaxReported)
                                std::printf("mismatch %s: bitbase %d, gaviota %s\n", fen.c_str(), drawBit,
                                            !found ? "no result" : gaviotaDraw ? "draw" : gaviotaWin ? "win" : "other");
                        }
                    }
    tbcache_done();
    tb_done();
    std::printf("%ld KPK positions compared, %ld mismatches\n", compared, mismatches);
    // Requiring at least one comparison keeps a run that checked nothing from passing.
    return compared > 0 && mismatches == 0 ? 0 : 1;
}
