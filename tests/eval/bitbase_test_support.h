#pragma once
// Keeps the engine's six bitbase records as a test found them: the records are
// emptied for the test and put back afterwards, whatever the test loaded.
#include "eval/bitbase.h"

class SavedBitbases {
public:
    SavedBitbases() {
        for (int k = 0; k < 6; ++k) {
            saved_[k] = *Bases[k];
            *Bases[k] = Bitbase{};
        }
    }
    ~SavedBitbases() {
        for (int k = 0; k < 6; ++k) {
            loadBitbase(*Bases[k], "");   // fails, freeing what the test loaded
            *Bases[k] = saved_[k];
        }
    }
    SavedBitbases(const SavedBitbases&) = delete;
    SavedBitbases& operator=(const SavedBitbases&) = delete;

    static inline Bitbase* const Bases[6] = {&KpkBitbase,   &KpkpBitbase, &KpkqBitbase,
                                             &KppkpBitbase, &KpkrBitbase, &KppkBitbase};

private:
    Bitbase saved_[6];
};
