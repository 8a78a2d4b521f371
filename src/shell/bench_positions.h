/*
 * A fixed list of 36 positions that runBench searches in order, adding the node counts into one
 * total. Adding or removing an entry therefore changes that total, and figures are comparable only
 * between builds that share the same list. The text must be accepted by parseFen: a rejected entry
 * gives zero nodes, and the run stops there with exit status 1, naming the entry by its place
 * counted from 1. The four fields carry no move counters.
 */
#pragma once
// The bench positions: openings, middlegames, endgames and tactics, each a FEN
// the engine reads (placement, side, castling, en passant).
constexpr const char* BenchPositions[] = {
    // Openings
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq -",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ -",
    "rnbqkbnr/ppp2ppp/4p3/3pP3/3P4/8/PPP2PPP/RNBQKBNR b KQkq -",
    "rnbqk2r/pp3pbp/3p1np1/2pP4/4P3/2N5/PP3PPP/R1BQKBNR w KQkq -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -",
    // Middlegames
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -",
    "r2qr1k1/1b1nbppp/p2p1n2/1pp1p3/4P3/2PP1N1P/PPBN1PP1/R1BQR1K1 w - -",
    "r1bq1rk1/pp3ppp/2n1pn2/2bp4/2P5/2N1PN2/PPQ2PPP/R1B1KB1R w KQ -",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PB3PPP/2RQ1RK1 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    // Tactics
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - -",
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq -",
    "3r1rk1/p4ppp/1q6/2p5/2P1n3/1P2Q3/PB3PPP/3R1RK1 b - -",
    "r2q1rk1/ppp2ppp/2n5/3np1N1/2B5/8/PPPP1PPP/RNBQ1RK1 w - -",
    // Endgames
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "8/8/8/4k3/8/8/4P3/4K3 w - -",
    "8/8/1k6/8/8/8/6K1/R7 w - -",
    "8/5pk1/6p1/8/8/6P1/5PK1/8 w - -",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - -",
    "6k1/5p2/6p1/8/7P/8/r4PP1/3R2K1 w - -",
    "8/p7/1p1k4/1P6/P2K4/8/8/8 w - -",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - -",
    "3k4/8/8/3KP3/8/8/r7/7R w - -",
    "8/8/8/8/3k4/8/2r5/KQ6 w - -",
    "8/4kp2/4p1p1/8/2B5/6P1/5PK1/3b4 w - -",
    "8/8/3k4/2n5/8/2KP4/8/8 w - -",
    "8/1P4k1/8/8/8/8/6Kp/8 w - -",
    "4k3/8/8/8/8/8/8/4K2R w K -",
};
// The count follows the list by itself: the array holds pointers, so with 8-byte pointers 36
// entries give 288 / 8 = 36, however long the strings are.
constexpr int BenchPositionCount = sizeof BenchPositions / sizeof BenchPositions[0];
