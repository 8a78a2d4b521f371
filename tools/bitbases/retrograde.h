#pragma once
// Exact win/draw/loss tables of small endings by retrograde analysis.
//
// A table holds every placement of its men (squares 0..63, a8 = 0, rows
// counted from rank 8) with either side to move; the white king is kept on the
// a- to d-file by the file mirror, and without pawns also on rows 0..3 by the
// rank mirror. Values are seen from the side to move. Moves that capture or
// promote lead into other tables, which must be solved first.
#include <cstdint>
#include <string>
#include <vector>

namespace retro {

enum Colour : uint8_t { WhiteMen = 0, BlackMen = 1 };
// BlockedPair: a black pawn with a white pawn directly in front of it (one
// square towards rank 1), indexed by the black pawn's square.
enum ManType : uint8_t { King, Pawn, Knight, Bishop, Rook, Queen, BlockedPair };
enum Value : uint8_t { Draw = 0, Win = 1, Loss = 2, Illegal = 3 };

struct Man {
    uint8_t colour;
    uint8_t type;
    uint8_t square;
};

// men[0] is the white king, men[1] the black king; a blocked pair appears as
// its two pawns.
struct Setup {
    int count = 2;
    int sideToMove = WhiteMen;
    Man men[6];
};

struct ManKind {
    uint8_t colour;
    uint8_t type;
};

struct Table {
    std::string name;
    std::vector<ManKind> kinds;   // the men besides the kings, in index order
    bool pawnless = true;
    int kingSquares = 0;          // 16 or 32 white-king squares
    uint64_t size = 0;
    std::vector<uint8_t> packed;  // two bits per entry
};

// Builds the table list from groups of names: every table's successors lie in
// earlier groups, so the tables of one group can be solved side by side. Names
// such as "KQPK", "KRKP", "KPPKP" (blocked pair and a free pawn) or "KQPKP"
// (blocked pair and a queen).
void defineTables(const std::vector<std::vector<std::string>>& groups);
// Solves every defined table, group after group, on `threads` threads.
// progress(done, total, name) is called after each table, one call at a time.
void solveAll(int threads, void (*progress)(int done, int total, const std::string& name));

// True when no two men share a square, no pawn stands on rank 1 or 8, the
// kings do not touch and the side not to move is not in check.
bool legalSetup(const Setup& setup);
// The value of any legal set-up of the solved material, with either colour
// holding either material (the board is turned over as needed).
Value valueOf(const Setup& setup);

Setup makeSetup(int sideToMove, int whiteKing, int blackKing, std::initializer_list<Man> others);

}  // namespace retro
