// Endgame theory against the bitbase generator's retrograde solver, for the
// endings the bitbase files pass through but cannot show themselves: the queen
// against pawns on the seventh, minor-piece mates, stalemates.
//   endgame_solver_check
#include <cstdio>
#include <string>
#include <vector>

#include "retrograde.h"

using namespace retro;

namespace {

// Setting bit 0x20 turns an ASCII capital into its small letter, so 'K' and 'k' give the same
// type. Other characters give -1, which setupFromFen treats as a malformed board.
int typeOfLetter(char letter) {
    switch (letter | 0x20) {
    case 'k': return King;
    case 'p': return Pawn;
    case 'n': return Knight;
    case 'b': return Bishop;
    case 'r': return Rook;
    case 'q': return Queen;
    default: return -1;
    }
}

// Board and side fields of a FEN, squares a8 = 0 .. h1 = 63.
bool setupFromFen(const std::string& fen, Setup& s) {
    // -1 marks a king not seen yet; a board lacking either king is refused below.
    int square = 0, whiteKing = -1, blackKing = -1;
    std::vector<Man> others;
    size_t k = 0;
    for (; k < fen.size() && fen[k] != ' '; ++k) {
        const char c = fen[k];
        if (c == '/') continue;
        if (c >= '1' && c <= '8') { square += c - '0'; continue; }
        const int type = typeOfLetter(c);
        if (type < 0 || square > 63) return false;
        // Small letters come after the capitals in ASCII, and FEN writes Black's men small.
        const uint8_t colour = c >= 'a' ? BlackMen : WhiteMen;
        if (type == King) (colour == WhiteMen ? whiteKing : blackKing) = square;
        else others.push_back({colour, static_cast<uint8_t>(type), static_cast<uint8_t>(square)});
        ++square;
    }
    // A letter for the side to move must follow the space. Only 'w' means White; any other
    // character is read as Black.
    if (whiteKing < 0 || blackKing < 0 || k + 1 >= fen.size()) return false;
    s = makeSetup(fen[k + 1] == 'w' ? WhiteMen : BlackMen, whiteKing, blackKing, {});
    for (const Man& man : others) s.men[s.count++] = man;
    return legalSetup(s);
}

// solveAll wants a progress callback; this one keeps the output to the results.
void quiet(int, int, const std::string&) {}

const char* nameOf(Value v) { return v == Win ? "win" : v == Loss ? "loss" : v == Draw ? "draw" : "illegal"; }

}  // namespace

int main() {
    // Groups are listed so that captures and promotions lead into earlier ones: KQKP needs KQK and
    // KPK after a capture, and KQKQ, KQKR, KQKB and KQKN after a promotion. The tables must be
    // defined and solved before valueOf is asked for a result.
    defineTables({{"KQK", "KRK", "KBK", "KNK"},
                  {"KPK"},
                  {"KQKQ", "KQKR", "KQKB", "KQKN", "KRKR", "KRKB", "KRKN", "KBBK", "KBNK", "KNNK"},
                  {"KQKP"}});
    solveAll(2, quiet);
    // Values are for the side to move, so a finished mate is a Loss for Black to move. In the last
    // case the king on a1 takes the unprotected rook on b1, leaving bare kings.
    const struct {
        const char* what;
        const char* fen;
        Value value;   // for the side to move
    } cases[] = {
        {"queen draws against a rook pawn on the seventh", "6Q1/7K/8/8/8/8/pk6/8 w - - 0 1", Draw},
        {"queen beats a knight pawn on the seventh", "6Q1/7K/8/8/8/8/1pk5/8 w - - 0 1", Win},
        {"queen draws against a bishop pawn on the seventh", "6Q1/7K/8/8/8/8/1kp5/8 w - - 0 1", Draw},
        {"queen beats a centre pawn on the seventh", "6Q1/7K/8/8/8/8/3pk3/8 w - - 0 1", Win},
        {"queen with its king near beats a rook pawn", "8/8/8/8/2K5/8/pk6/7Q w - - 0 1", Win},
        {"queen beats a rook", "r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", Win},
        {"rook against bishop draws", "4k3/8/8/3b4/8/8/8/R3K3 w - - 0 1", Draw},
        {"bishop and knight mate", "8/8/8/4k3/8/8/8/KBN5 w - - 0 1", Win},
        {"bishops of one colour cannot mate", "4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1", Draw},
        {"bishops of both colours mate", "4k3/8/8/8/8/8/8/BB2K3 w - - 0 1", Win},
        {"two knights cannot force mate", "4k3/8/8/8/8/8/8/NN2K3 w - - 0 1", Draw},
        {"two knights have mated", "k7/2K5/1NN5/8/8/8/8/8 b - - 0 1", Loss},
        {"queen has stalemated", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", Draw},
        {"rook lost at once", "8/8/8/8/8/2k5/8/Kr6 w - - 0 1", Draw},
    };
    int failures = 0;
    for (const auto& c : cases) {
        Setup s;
        // A set-up that cannot be read counts as a failure, so a mistyped FEN cannot drop out of
        // the check unnoticed.
        if (!setupFromFen(c.fen, s)) {
            std::printf("not a legal set-up: %s (%s)\n", c.fen, c.what);
            ++failures;
            continue;
        }
        const Value v = valueOf(s);
        if (v != c.value) {
            std::printf("%s: %s is a %s, expected a %s\n", c.what, c.fen, nameOf(v), nameOf(c.value));
            ++failures;
        }
    }
    std::printf("%zu positions, %d wrong\n", sizeof cases / sizeof cases[0], failures);
    // The exit status is what a test runner sees: 0 only when every case matched.
    return failures == 0 ? 0 : 1;
}
