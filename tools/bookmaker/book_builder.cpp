#include "book_builder.h"

#include <algorithm>

#include "board/keys.h"

uint64_t positionKey(const Position& position) {
    return (static_cast<uint64_t>(boardIndexKey(position)) << 32) | boardLockKey(position);
}

namespace {

// Half points for the side that made the move, or -1 when the game has no result.
int moverHalfPoints(int result, int mover) {
    if (result == ResultDraw) return 1;
    if (result == ResultWhiteWins) return mover == White ? 2 : 0;
    if (result == ResultBlackWins) return mover == Black ? 2 : 0;
    return -1;
}

}  // namespace

void addGame(BookBuilder& builder, const PgnGame& game) {
    const int gameIndex = builder.gamesAdded++;
    for (size_t k = 0; k < game.steps.size(); ++k) {
        const PgnStep& step = game.steps[k];
        if (step.depth > builder.options.maxPly) continue;
        // In a line from a set-up position the other side's moves are only
        // answered: the engine playing that side must not find them as its
        // own choices, here or where they transpose into its other lines.
        if (game.setUp && step.before.sideToMove != game.setUpSide) {
            builder.answered[positionKey(step.before)].insert(positionKey(step.after));
            continue;
        }
        const uint64_t parent = positionKey(step.before);
        const uint64_t child = positionKey(step.after);
        BookPosition& node = builder.positions[child];
        if (node.games == 0) {
            node.sample = step.after;
            node.indexKey = boardIndexKey(step.after);
            node.lockKey = boardLockKey(step.after);
            node.depth = step.depth;
            node.path = step.path;
        }
        node.depth = std::min(node.depth, step.depth);
        if (node.lastGame != gameIndex) {
            node.lastGame = gameIndex;
            node.games += 1;
            node.dubiousGames += step.dubious ? 1 : 0;
            const int points = step.mainLine ? moverHalfPoints(game.result, step.before.sideToMove) : -1;
            if (points >= 0) {
                node.scoredGames += 1;
                node.moverHalfPoints += points;
            }
        }
        BookMoveCount& move = builder.moves[parent][child];
        if (move.lastGame != gameIndex) {
            move.lastGame = gameIndex;
            move.games += 1;
        }
    }
    builder.linesAdded += game.lines;
}

std::vector<BookRecord> bookRecords(const BookBuilder& builder) {
    const BookOptions& options = builder.options;
    auto kept = [&](uint64_t key) {
        const auto found = builder.positions.find(key);
        return found != builder.positions.end() && found->second.games >= options.minGames;
    };

    // A position is a main line when the move into it is one from any parent,
    // and thin when every move into it is a thin side line.
    std::unordered_map<uint64_t, bool> mainLine;
    std::unordered_map<uint64_t, bool> hasChild;
    std::unordered_map<uint64_t, bool> thin;
    for (const auto& [parent, children] : builder.moves) {
        int mostPlayed = 0;
        for (const auto& [child, move] : children)
            if (kept(child)) mostPlayed = std::max(mostPlayed, move.games);
        for (const auto& [child, move] : children) {
            if (!kept(child)) continue;
            const bool main = move.games * 100 >= options.mainShare * mostPlayed;
            if (main) mainLine[child] = true;
            const bool thinHere = !main && move.games < options.minSideGames;
            if (!thin.count(child)) thin[child] = thinHere;
            else thin[child] = thin[child] && thinHere;
        }
    }
    for (const auto& [parent, children] : builder.moves)
        for (const auto& [child, move] : children)
            if (kept(child) && !thin[child]) hasChild[parent] = true;
    // A line goes on past a reply that is only answered when an answer to it is stored.
    for (const auto& [parent, replies] : builder.answered)
        for (const uint64_t reply : replies)
            if (hasChild.count(reply)) hasChild[parent] = true;

    std::vector<BookRecord> records;
    for (const auto& [key, node] : builder.positions) {
        if (!kept(key) || (thin.count(key) && thin.at(key))) continue;
        int magnitude = mainLine.count(key) ? 2 : 1;
        const bool dubious = node.dubiousGames * 2 >= node.games && node.dubiousGames > 0;
        const bool scoresBadly =
            node.scoredGames > 0 && node.moverHalfPoints * 100 < options.avoidScore * 2 * node.scoredGames;
        if (dubious || scoresBadly) magnitude = 0;
        const int mover = otherSide(node.sample.sideToMove);
        const auto weight = static_cast<int16_t>(mover == White ? magnitude : -magnitude);
        records.push_back({node.indexKey, node.lockKey, weight, node.depth, !hasChild.count(key), &node});
    }
    std::sort(records.begin(), records.end(), [](const BookRecord& a, const BookRecord& b) {
        return a.indexKey != b.indexKey ? a.indexKey < b.indexKey : a.lockKey < b.lockKey;
    });
    return records;
}
