#pragma once
// Helpers of the PGN game log (appendPgn is declared in logs.h).

// Writes value as a PGN tag value: a double quote or a backslash is preceded
// by a backslash. The output always ends with a zero and is cut before an
// escape would not fit; out must hold at least one byte.
void escapePgnTagValue(char* out, int outSize, const char* value);

constexpr const char PgnLogFileName[] = "WinboardGames.pgn";
