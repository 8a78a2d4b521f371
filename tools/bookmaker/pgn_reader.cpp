/*
 * Reads PGN text one game per call and replays its moves into a list of steps with the position
 * before and after each. The tokenizer drops white space and comments and hands over tags,
 * brackets, NAGs and symbols; the main loop turns these into moves on a stack of levels, with the
 * game's own line at the bottom and one level for each open variation. Text offset, line number
 * and game count live in the reader, so successive calls must pass the same one. A fault is
 * reported as text in error while the call still returns true, and reading resumes at the next
 * game.
 */
#include "pgn_reader.h"

#include <cstring>

#include "board/move.h"
#include "board/movegen.h"
#include "board/notation.h"

namespace {

// Comments and escape lines yield no token. BrokenComment stands for a brace comment that runs to
// the end of the text.
enum class TokenKind { EndOfText, TagPair, OpenVariation, CloseVariation, Nag, Symbol, BrokenComment };

// The text leaves out the bracket of a tag and the dollar sign of a NAG. The line is the one the
// token starts on, which fault messages quote.
struct Token {
    TokenKind kind = TokenKind::EndOfText;
    std::string text;
    int line = 0;
};

// These end a symbol even without a space, so "e4)" gives a move and then a closing parenthesis.
bool isDelimiter(char c) { return std::strchr("{}()[];$", c) != nullptr; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

Token nextToken(PgnReader& reader) {
    const std::string& text = reader.text;
    size_t& at = reader.offset;
    for (;;) {
        while (at < text.size() && isSpace(text[at])) {
            if (text[at] == '\n') ++reader.line;
            ++at;
        }
        Token token;
        token.line = reader.line;
        if (at >= text.size()) return token;
        const char c = text[at];
        // A percent sign starts an escape line only in the first column; elsewhere it begins an
        // ordinary symbol.
        const bool lineStart = at == 0 || text[at - 1] == '\n';
        // The newline itself is left in place, so that the white space loop counts it.
        if ((c == '%' && lineStart) || c == ';') {   // escape line, rest-of-line comment
            while (at < text.size() && text[at] != '\n') ++at;
            continue;
        }
        if (c == '{') {
            while (at < text.size() && text[at] != '}') {
                // Newlines inside the comment must be counted here, or later fault messages would
                // name too low a line. Comments do not nest: the first closing brace ends one.
                if (text[at] == '\n') ++reader.line;
                ++at;
            }
            if (at >= text.size()) {
                token.kind = TokenKind::BrokenComment;
                return token;
            }
            ++at;
            continue;
        }
        // Taking one character before the kind is chosen makes every token move the offset on, so
        // the callers' loops come to an end.
        ++at;
        if (c == '[') {
            // A tag without its closing bracket stops at the end of its line instead of swallowing
            // the games below.
            token.kind = TokenKind::TagPair;
            while (at < text.size() && text[at] != ']' && text[at] != '\n') token.text += text[at++];
            if (at < text.size() && text[at] == ']') ++at;
            return token;
        }
        if (c == '(') token.kind = TokenKind::OpenVariation;
        else if (c == ')') token.kind = TokenKind::CloseVariation;
        else if (c == '$') {
            token.kind = TokenKind::Nag;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') token.text += text[at++];
        } else if (c == '}') {
            token.kind = TokenKind::Symbol;   // a stray brace: reported as an unreadable move
            token.text = "}";
        } else {
            // Slash and hyphen are no delimiters, so "1/2-1/2" and "O-O" each stay one symbol.
            token.kind = TokenKind::Symbol;
            token.text = c;
            while (at < text.size() && !isSpace(text[at]) && !isDelimiter(text[at])) token.text += text[at++];
        }
        return token;
    }
}

int resultOf(const std::string& symbol) {
    if (symbol == "1-0") return ResultWhiteWins;
    if (symbol == "0-1") return ResultBlackWins;
    if (symbol == "1/2-1/2") return ResultDraw;
    if (symbol == "*") return ResultUnknown;
    // ResultUnknown is 0 and a real result, so "no result" has to be negative and callers test for
    // >= 0.
    return -1;
}

// "12." and "12..." are move numbers; "12.e4" is a number and a move.
std::string withoutMoveNumber(const std::string& symbol) {
    size_t k = 0;
    while (k < symbol.size() && symbol[k] >= '0' && symbol[k] <= '9') ++k;
    // Digits without a dot after them are no move number here: "0-0" and "1-0" come back whole.
    // "12..." becomes empty and "12...Nf6" becomes "Nf6".
    if (k == 0 || k == symbol.size() || symbol[k] != '.') return symbol;
    while (k < symbol.size() && symbol[k] == '.') ++k;
    return symbol.substr(k);
}

bool isAnnotation(const std::string& symbol) {
    return !symbol.empty() && symbol.find_first_not_of("!?") == std::string::npos;
}

// ?, ??, ?! and the NAGs for poor, very poor and questionable moves.
bool annotationIsDubious(const std::string& marks) { return marks.find('?') != std::string::npos && marks != "!?"; }
bool nagIsDubious(const std::string& digits) { return digits == "2" || digits == "4" || digits == "6"; }

// The state of one open line. It keeps the last move's starting point as well as the current
// position, because a variation replaces that move and so starts one move back.
struct Level {
    Position current;
    Position beforeLast;
    int depth = 0;
    std::string path;
    std::string pathBeforeLast;
    int lastStep = -1;   // index in game.steps of the last move at this level
};

// The number of legal moves the text fits; the move reader takes the last of
// several, which in a PGN file means the text does not say which move is meant.
int fittingMoves(const char* san, const Position& position) {
    int fromFile = 1, fromRow = 1, toFile = 1, toRow = 1, piece = 0;
    // A negative file or row means that the text does not give it: without a target nothing fits,
    // without an origin that test is left out below.
    scanMoveText(san, position, fromFile, fromRow, toFile, toRow, piece);
    if (toFile < 0 || toRow < 0) return 0;
    Move moves[256];
    const int n = generateLegalMoves(position, moves);
    int fitting = 0;
    for (int k = 0; k < n; ++k) {
        const int from = moveFrom(moves[k]);
        // Castling text is not counted here, and a plain king move must not match a castling move.
        if (isCastling(moves[k])) continue;
        const int to = moveTo(moves[k]);
        if (to != squareOf(toFile, toRow) || position.board[from] != piece) continue;
        // The board has ten squares to a row, and file 0 of row 0 is square 22. Square 45 gives
        // 23, so file 3 and row 2.
        if (fromFile >= 0 && (from - 22) % 10 != fromFile) continue;
        if (fromRow >= 0 && (from - 22) / 10 != fromRow) continue;
        ++fitting;
    }
    return fitting;
}

// Plays one symbol on the level and returns an empty string, or returns the reason it cannot and
// leaves the level as it was.
std::string playMove(Level& level, const std::string& symbol, bool& dubious) {
    size_t end = symbol.size();
    while (end > 0 && (symbol[end - 1] == '!' || symbol[end - 1] == '?')) --end;
    // The marks come off before the check sign because they are written after it: "Qh5+?!" gives
    // the marks "?!", which are dubious, and then the move "Qh5".
    dubious = annotationIsDubious(symbol.substr(end));
    while (end > 0 && (symbol[end - 1] == '+' || symbol[end - 1] == '#')) --end;
    const std::string san = symbol.substr(0, end);
    if (san.empty() || std::strchr("abcdefghNBRQKO0", san[0]) == nullptr)
        return "unreadable move '" + symbol + "'";
    const bool castling = san[0] == 'O' || san[0] == '0';
    if (!castling) {
        const int fitting = fittingMoves(san.c_str(), level.current);
        if (fitting == 0) return "illegal move '" + symbol + "'";
        if (fitting > 1) return "ambiguous move '" + symbol + "'";
    }
    // The move is tried on a copy, and the level is changed only once it has been accepted.
    Position after = level.current;
    if (!readMove(san.c_str(), after, 0, nullptr)) return "illegal move '" + symbol + "'";
    level.beforeLast = level.current;
    level.pathBeforeLast = level.path;
    // Two plies share a number: 1 and 2 give 1, 3 and 4 give 2.
    const int moveNumber = (level.current.ply + 1) / 2;
    // Builds paths such as "1. e4 e5 2. Nf3". Black's move gets a number only when it opens the
    // path, as in "1... e5".
    if (!level.path.empty()) level.path += ' ';
    if (level.current.sideToMove == White) level.path += std::to_string(moveNumber) + ". ";
    else if (level.path.empty()) level.path += std::to_string(moveNumber) + "... ";
    level.path += san;
    level.current = after;
    level.depth += 1;
    return "";
}

std::string tagValue(const std::string& tag, const char* name) {
    const size_t length = std::strlen(name);
    // White space must follow the name, so a longer tag name that merely begins with it does not
    // match.
    if (tag.compare(0, length, name) != 0 || tag.size() <= length || !isSpace(tag[length])) return "";
    const size_t open = tag.find('"');
    const size_t close = tag.rfind('"');
    // With a single quote both searches find the same place, which counts as no value.
    if (open == std::string::npos || close <= open) return "";
    return tag.substr(open + 1, close - open - 1);
}

// After a fault: on to the end of the game (its result, the next tag section or the end).
void skipRestOfGame(PgnReader& reader) {
    for (;;) {
        const size_t offset = reader.offset;
        const int line = reader.line;
        const Token token = nextToken(reader);
        if (token.kind == TokenKind::EndOfText) return;
        if (token.kind == TokenKind::TagPair) {
            // The tag belongs to the next game, so it is put back for the next call to read.
            reader.offset = offset;
            reader.line = line;
            return;
        }
        if (token.kind == TokenKind::Symbol && resultOf(token.text) >= 0) return;
    }
}

// Whether a [FEN] tag names the ordinary start position (move counters aside).
bool isStartPosition(const Position& position) {
    Position initial;
    setStartPosition(initial);
    char given[FenBufferSize], expected[FenBufferSize];
    writeFen(given, position);
    writeFen(expected, initial);
    auto board = [](const char* fen) {
        std::string text(fen);
        size_t cut = 0;
        // Stops at the fourth space, which keeps placement, side to move, castling rights and en
        // passant square. With fewer fields the whole text is compared.
        for (int field = 0; field < 4 && cut != std::string::npos; ++field) cut = text.find(' ', cut + 1);
        return text.substr(0, cut);
    };
    return board(given) == board(expected);
}

}  // namespace

bool readPgnGame(PgnReader& reader, PgnGame& game, std::string& error) {
    game = PgnGame();
    error.clear();
    bool started = false, inMovetext = false;
    Position start;
    setStartPosition(start);
    // Empty until the first symbol; from then on the bottom entry is the main line and stays.
    std::vector<Level> levels;

    // skip: the game's end is still ahead (not when the fault was its result).
    auto fail = [&](int line, const std::string& reason, bool skip = true) {
        error = reader.fileName + ":" + std::to_string(line) + ": game " + std::to_string(game.number) + ": " +
                reason + " (game skipped)";
        if (skip) skipRestOfGame(reader);
        return true;
    };
    // Called for every token that can belong to a game, but only the first one numbers it. It has
    // to run before fail, which prints that number.
    auto begin = [&](int line) {
        if (started) return;
        started = true;
        game.number = ++reader.gamesStarted;
        game.firstLine = line;
    };

    for (;;) {
        const size_t offset = reader.offset;
        const int line = reader.line;
        const Token token = nextToken(reader);
        switch (token.kind) {
        case TokenKind::EndOfText:
            // A last game without a result is still returned; the call after it finds nothing
            // started and returns false.
            if (!started) return false;
            if (levels.size() > 1) {
                error = reader.fileName + ":" + std::to_string(line) + ": game " + std::to_string(game.number) +
                        ": variation not closed (game skipped)";
            }
            return true;
        case TokenKind::BrokenComment:
            begin(token.line);
            return fail(token.line, "comment not closed");
        case TokenKind::TagPair:
            if (inMovetext) {   // the next game's tags: this one had no result
                reader.offset = offset;
                reader.line = line;
                if (levels.size() > 1) return fail(line, "variation not closed");
                return true;
            }
            begin(token.line);
            if (const std::string fen = tagValue(token.text, "FEN"); !fen.empty()) {
                if (!parseFen(start, fen.c_str(), static_cast<int>(fen.size())))
                    return fail(token.line, "unreadable FEN '" + fen + "'");
                // A FEN tag that spells out the usual start does not make the game a set-up one.
                game.setUp = !isStartPosition(start);
                game.setUpSide = start.sideToMove;
            }
            break;
        case TokenKind::Nag:
            begin(token.line);
            // The mark goes to the last move of the current line; after a closed variation that is
            // again the outer line's move.
            if (!levels.empty() && levels.back().lastStep >= 0 && nagIsDubious(token.text))
                game.steps[levels.back().lastStep].dubious = true;
            break;
        case TokenKind::OpenVariation: {
            begin(token.line);
            if (levels.empty() || levels.back().lastStep < 0) return fail(token.line, "variation without a move before it");
            // The main line takes one entry, so 64 nested variations are accepted and the 65th is
            // refused.
            if (static_cast<int>(levels.size()) > MaxVariationNesting) return fail(token.line, "variations nested too deep");
            Level variation;
            variation.current = levels.back().beforeLast;
            // After 1. e4 e5 the depth is 2; "(1... c5" starts at depth 1 with the path "1. e4",
            // and c5 gets depth 2 like the move it replaces.
            variation.depth = levels.back().depth - 1;
            variation.path = levels.back().pathBeforeLast;
            levels.push_back(variation);
            game.lines += 1;
            break;
        }
        case TokenKind::CloseVariation:
            begin(token.line);
            if (levels.size() <= 1) return fail(token.line, "')' without a variation");
            levels.pop_back();
            break;
        case TokenKind::Symbol: {
            begin(token.line);
            if (!inMovetext) {
                inMovetext = true;
                Level main;
                main.current = start;
                levels.push_back(main);
            }
            // Results are tested before moves because "0-1" begins with a zero, which playMove
            // would take for castling.
            if (const int result = resultOf(token.text); result >= 0) {
                if (levels.size() > 1) return fail(token.line, "result inside a variation", false);
                game.result = result;
                return true;
            }
            const std::string symbol = withoutMoveNumber(token.text);
            if (symbol.empty()) break;
            Level& level = levels.back();
            if (isAnnotation(symbol)) {
                if (level.lastStep >= 0 && annotationIsDubious(symbol)) game.steps[level.lastStep].dubious = true;
                break;
            }
            bool dubious = false;
            // Copied first, since playMove overwrites the current position.
            const Position before = level.current;
            if (const std::string reason = playMove(level, symbol, dubious); !reason.empty())
                return fail(token.line, reason);
            game.steps.push_back({before, level.current, level.depth, dubious, levels.size() == 1, level.path});
            // An index stays valid when the steps vector grows, which a pointer would not.
            level.lastStep = static_cast<int>(game.steps.size()) - 1;
            break;
        }
        }
    }
}
