#pragma once
// Turns the positions of PGN games into weighted book positions.
//
// Every position reached within the ply limit is counted once per game. Its
// weight says how the side that moved into it should treat it:
//   2  a main line: its move was played in at least mainShare percent as many
//      games as the most played move from the same position;
//   1  a playable side line;
//   0  kept, but avoided: the move was marked dubious in at least half of its
//      games, or it scored below avoidScore percent for the mover in the games
//      with a result.
// With minSideGames above 1, a side line played in fewer games than that from
// a position that has a main line is left out, unless another move leads into
// it as well: the book keeps such a move only where the opponent plays it (the
// answers after it stay), so that the engine, which picks among every stored
// move, does not wander into a line the games barely cover.
// Positions reached by White's move carry +weight, by Black's move -weight.
// A game from a set-up position adds only the moves of the side to move in
// that position: the other side's moves lead to the positions it answers but
// are stored nowhere, so the engine never chooses them for that side.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/position.h"
#include "pgn_reader.h"

struct BookOptions {
    int maxPly = 20;        // deepest position stored, in plies from the game's start
    int minGames = 1;       // positions reached in fewer games are left out
    int mainShare = 50;     // percent of the most played sibling that makes a main line
    int avoidScore = 35;    // percent score for the mover below which a move is avoided
    int minSideGames = 1;   // fewer games make a side line beside a main line too thin to choose
};

struct BookPosition {
    Position sample;
    uint32_t indexKey = 0;
    uint32_t lockKey = 0;
    int depth = 0;          // shortest distance from a game start
    int games = 0;
    int dubiousGames = 0;
    int scoredGames = 0;
    int moverHalfPoints = 0;   // 2 per win, 1 per draw of the side that moved into it
    int lastGame = -1;
    std::string path;       // the first line that reached it
};

struct BookMoveCount {
    int games = 0;          // games that played the move
    int lastGame = -1;
};

struct BookBuilder {
    BookOptions options;
    std::unordered_map<uint64_t, BookPosition> positions;
    // parent key -> child key -> how often the move was played
    std::unordered_map<uint64_t, std::unordered_map<uint64_t, BookMoveCount>> moves;
    // parent key -> the positions reached from it by moves that are only answered
    std::unordered_map<uint64_t, std::unordered_set<uint64_t>> answered;
    int gamesAdded = 0;
    int linesAdded = 0;     // the main lines and variations of the games added
};

struct BookRecord {
    uint32_t indexKey;
    uint32_t lockKey;
    int16_t weight;
    int depth;
    bool leaf;              // no stored position follows it, nor one after a reply that is only answered
    const BookPosition* position;
};

uint64_t positionKey(const Position& position);
void addGame(BookBuilder& builder, const PgnGame& game);
// The stored positions with their weights, sorted by key so that the file
// does not depend on hash-map order.
std::vector<BookRecord> bookRecords(const BookBuilder& builder);
