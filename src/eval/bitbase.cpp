// Not built yet: the owner of this file replaces it.
#include "eval/bitbase.h"
Bitbase KpkBitbase, KpkpBitbase, KpkqBitbase, KppkpBitbase, KpkrBitbase, KppkBitbase;
void loadBitbases() {}
int loadBitbase(Bitbase&, const char*) { return 0; }
int probeBitbase(const Bitbase&, int64_t) { return NoVerdict; }
int probeKpk(const Position&) { return NoVerdict; }
int probeKppk(const Position&) { return NoVerdict; }
int probeKpkp(const Position&, int) { return NoVerdict; }
int probeKppkp(const Position&) { return NoVerdict; }
int probeKpkr(const Position&) { return NoVerdict; }
int probeKpkq(const Position&) { return NoVerdict; }
