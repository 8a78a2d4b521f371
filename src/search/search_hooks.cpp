/*
 * Fills searchHooks with stubs, so the search can call each pointer without a null test.
 */
#include "search/search_hooks.h"

namespace {

void reportNothing(int, int, int, uint32_t, int, int) {}
void reportNoRootMove(int, int, int, int) {}
bool noIterationReports() { return false; }
bool commitAlways() { return true; }
void announceNothing(Move, const Position&, const Position&) {}
void nothingAfterMove(int, int, const Position&) {}
void noGameEnd(const Position&) {}

}  // namespace

// Initialised by position: noIterationReports and commitAlways share a signature, so swapping them
// would still compile.
SearchHooks searchHooks = {
    reportNothing, reportNoRootMove, noIterationReports, commitAlways, announceNothing, nothingAfterMove, noGameEnd,
};
