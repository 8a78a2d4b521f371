/*
 * Turns scores, plies, material and timings into decisions: extra thinking time, the end of
 * deepening, the draw score, and resigning or agreeing a draw. Scores are White's view throughout,
 * so tests that depend on a side are mirrored for Black. failLowMode, chooseDrawScore,
 * iterationTimeBonus and stopAfterIteration work from their arguments alone. checkFailLow and
 * endOfMoveRules read and write shared state, and the latter's counters make a condition hold over
 * several engine moves before it has an effect.
 */
#include "search/root_rules.h"

#include <cstdlib>

#include "search/limits.h"
#include "search/root.h"
#include "search/search_state.h"

std::atomic<int> rootGamePly{1};
int previousScore = 0;
int scoreDrop = 0;
EndOfMoveCounters endOfMoveCounters = {{0, 0, 0}, 0, 0};
std::atomic<int> engineWantsDraw{0};

namespace {

constexpr int UnscoredMagnitude = 19000;    // the first move has no real score yet
constexpr int SmallMargin = 25, LargeMargin = 40, MarginSwitch = 300;
constexpr int LostAnyway = 800;             // no extension once this far behind
constexpr int WinningAnyway = 550;          // nor while this far ahead

constexpr int EarlyGamePly = 60;            // contempt before this ply, from the initial position
constexpr int Contempt = -20;
constexpr int ThinEndingPly = 120;
constexpr int ThinEndingBonus = 28;

constexpr int LargeDropBonusMin = 85;
constexpr float LargeDropStart = 0.33f, LargeDropShare = 0.6f;
constexpr int SwingBonusMin = 95, SwingBonusScoreLimit = 400;
constexpr float SwingStart = 0.27f, SwingShare = 0.4f;

constexpr int EarlyStopDepth = 4;
constexpr float FirstMoveFactor = 1.22f;
constexpr int RecaptureValueMin = 200;
constexpr int RecaptureStability = 4;
constexpr float RecaptureStart = 0.2f;

constexpr int ResignScore = 680;
constexpr int ResignAfter = 3;
constexpr int ResignMaterialGap = 450;
constexpr int ResignCounterAfterResign = -2;
constexpr int DrawishMargin = 2;
constexpr int DrawishPly = 84;
constexpr int OfferMaterial = 1400;
constexpr int OfferAfter = 4;
constexpr int OfferCounterAfterOffer = -3;
constexpr int AcceptMaterial = 1100;
constexpr int AcceptAfter = 5;
constexpr int AcceptPieceLimit = 2;

int pieces(const Position& p, int side) { return side == White ? p.whitePieceCount : p.blackPieceCount; }
int minors(const Position& p, int side) { return side == White ? p.whiteMinorCount : p.blackMinorCount; }
int pawns(const Position& p, int side) { return side == White ? p.whitePawnCount : p.blackPawnCount; }
int material(const Position& p, int side) { return side == White ? p.whiteMaterial : p.blackMaterial; }

// Bishops, knights, rooks and queens of the side, at most limit of them.
bool atMostPieces(const Position& p, int limit) { return p.whitePieceCount <= limit && p.blackPieceCount <= limit; }

// The streak is counted before the policy and material tests, so it keeps growing while those
// refuse and the rule can fire as soon as they pass. The fourth losing score in a row is the first
// that can resign.
bool resignRule(int s, int engineSide, const Position& after, const EndOfMovePolicy& policy) {
    int& counter = endOfMoveCounters.resign[engineSide];
    bool losing = engineSide == White ? s < -ResignScore : s > ResignScore;
    counter = losing ? counter + 1 : 0;
    if (counter <= ResignAfter || policy.resignEnabled != 1) return false;
    int opponent = otherSide(engineSide);
    bool behind = material(after, opponent) - material(after, engineSide) > ResignMaterialGap;
    // More pieces than minors means the opponent still has a rook or queen; failing that, two
    // pawns are required.
    bool heavyOrPawns = pieces(after, opponent) > minors(after, opponent) || pawns(after, opponent) >= 2;
    bool moreForce = pieces(after, opponent) > pieces(after, engineSide) || pawns(after, opponent) >= 1;
    if (!(behind && heavyOrPawns && moreForce)) return false;
    // Starting from -2, six further losing scores are needed before the rule can fire again; a
    // score that is not losing sets the counter to 0.
    counter = ResignCounterAfterResign;
    return true;
}

// With a draw score of -20, both -20 itself and the range -2 to 2 count as drawish, but -10 does
// not.
bool drawish(int s, int drawScore) { return s == drawScore || std::abs(s) <= DrawishMargin; }

bool offerRule(int s, const Position& after, const EndOfMovePolicy& policy) {
    int& counter = endOfMoveCounters.drawOffer;
    bool thin = after.whiteMaterial <= OfferMaterial && after.blackMaterial <= OfferMaterial;
    // Any move that fails the test restarts the count, so the fifth qualifying move in a row is
    // the first that can offer. Late plies qualify with any material, earlier ones only when both
    // sides are thin.
    counter = drawish(s, DrawScore) && (after.ply > DrawishPly || thin) ? counter + 1 : 0;
    if (counter <= OfferAfter || policy.offerDrawEnabled != 1) return false;
    engineWantsDraw = 1;
    // From -3, eight more qualifying moves must pass before the next offer.
    counter = OfferCounterAfterOffer;
    return true;
}

void acceptanceRule(int s, const Position& after, const EndOfMovePolicy& policy) {
    int& counter = endOfMoveCounters.drawAcceptance;
    int drawScore = DrawScore;
    int human = policy.humanSide;
    bool reset;
    // The two sides differ on purpose: playing Black the engine also
    // refuses draws whenever it does not offer them itself.
    if (human == Black) reset = s > drawScore;
    else if (human == White) reset = s < drawScore || policy.offerDrawEnabled == 0;
    else reset = true;
    // Reset when the engine stands better than a draw by its own side's view, or when the human
    // plays neither side.
    if (reset) {
        counter = 0;
        engineWantsDraw = 0;
        return;
    }
    ++counter;
    bool thin = after.whiteMaterial <= AcceptMaterial && after.blackMaterial <= AcceptMaterial;
    // Takes at least six calls in a row without a reset. The flag is rewritten on each call, so
    // willingness ends as soon as one condition fails.
    bool accept = counter > AcceptAfter && (after.ply > DrawishPly || thin) && atMostPieces(after, AcceptPieceLimit);
    engineWantsDraw = accept ? 1 : 0;
}

}  // namespace

// Example for White with b = 50, so margin 25: a = 30 is within the margin and gives 0; a = 20
// gives drop 30 and mode 2; a = -10 is below 50 - 50 and gives drop 60 and mode 1. When the result
// is 0, drop is left untouched.
int failLowMode(int side, int a, int b, int& drop) {
    if (std::abs(a) >= UnscoredMagnitude) return 0;
    int margin = std::abs(b) < MarginSwitch ? SmallMargin : LargeMargin;
    if (side == White) {
        if (b <= -LostAnyway || a >= WinningAnyway || a >= b - margin) return 0;
        drop = b - a;
        return a < b - 2 * margin ? 1 : 2;
    }
    if (b >= LostAnyway || a <= -WinningAnyway || a <= b + margin) return 0;
    drop = a - b;
    return a > b + 2 * margin ? 1 : 2;
}

void checkFailLow(int firstMoveScore) {
    int drop = scoreDrop;
    int mode = failLowMode(rootSide, firstMoveScore, previousScore, drop);
    // Without a new fail-low, the mode and drop set earlier stay in force.
    if (mode == 0) return;
    scoreDrop = drop;
    timeExtensionMode = mode;
}

int chooseDrawScore(const Position& game, bool fromInitialPosition) {
    int score = 0;
    if (game.ply < EarlyGamePly && fromInitialPosition) score = Contempt;
    // The thin-ending test comes second, so its bonus replaces contempt when both apply. Up to ply
    // 120 each side may have one piece, later two.
    int limit = game.ply <= ThinEndingPly ? 1 : 2;
    if (game.whitePieceCount <= limit && game.blackPieceCount <= limit) score = ThinEndingBonus;
    return game.sideToMove == Black ? -score : score;
}

float iterationTimeBonus(int extensionMode, int drop, int previous, int score, float t, float target,
                         float reserve) {
    // With target 10 s and reserve 30 s, mode 1 and a drop of 90 after a 4 s iteration give 18 s.
    // If this test fails, the swing test below can still grant its smaller share.
    if (extensionMode == 1 && drop >= LargeDropBonusMin && t > LargeDropStart * target)
        return LargeDropShare * reserve;
    if (std::abs(previous - score) >= SwingBonusMin && std::abs(previous) < SwingBonusScoreLimit &&
        t > SwingStart * target)
        return SwingShare * reserve;
    return 0.0f;
}

bool stopAfterIteration(const IterationFacts& f) {
    // These guards come first, so even a single legal move is searched to depth 4, and a ponder
    // search is not ended here.
    if (f.depth < EarlyStopDepth || f.pondering) return false;
    if (f.legalMoveCount == 1 && !f.analysing) return true;
    // The stops below save time for later moves; a fixed time per move has none to save.
    if (f.fixedTime) return false;
    // The next iteration's first move is assumed to take 1.22 times as long as the last. With
    // target 10 s, 7 s elapsed and 2.5 s for the first move, 3.05 exceeds the 3 s left and
    // deepening ends.
    if (FirstMoveFactor * f.firstMoveSeconds > f.target - f.elapsedSeconds) return true;
    // An apparent recapture on the trade square may be played early once it has been stable and a
    // fifth of the target is used, unless a large fail-low is in force.
    return f.tradeSquare != 0 && f.bestTo == f.tradeSquare && f.valueOnBestTo > RecaptureValueMin &&
           f.stability >= RecaptureStability && f.extensionMode != 1 && f.elapsedSeconds > RecaptureStart * f.target;
}

int endOfMoveRules(int s, int engineSide, const Position& after, const EndOfMovePolicy& policy) {
    // Order matters: an offer returns before acceptanceRule, which would otherwise overwrite the
    // engineWantsDraw it has just set. The next call that reaches acceptanceRule decides the flag
    // afresh.
    if (resignRule(s, engineSide, after, policy)) return SayResign;
    if (offerRule(s, after, policy)) return SayOfferDraw;
    acceptanceRule(s, after, policy);
    return SayNothing;
}
