#pragma once
// Keeps the engine's six bitbase records as a test found them: the records are
// emptied for the test and put back afterwards, whatever the test loaded.
#include <gtest/gtest.h>

#include <string>

#include "board/keys.h"
#include "eval/bitbase.h"
#include "eval/tables.h"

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

// A suite that works on the six bitbases the build generated: loads them once
// (keeping the engine's records as they were) and skips every test when a
// file is missing.
class GeneratedBitbasesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildEvalTables();
        keyRandom();
        saved = new SavedBitbases;
        const std::string directory = QUILLON_BINARY_DIR "/";
        const char* names[] = {"KPK.qbb", "KPKP.qbb", "KPKQ.qbb", "KPPKP.qbb", "KPKR.qbb", "KPPK.qbb"};
        loaded = true;
        for (int k = 0; k < 6; ++k)
            loaded &= loadBitbase(*SavedBitbases::Bases[k], (directory + names[k]).c_str()) == 1;
    }
    static void TearDownTestSuite() {
        delete saved;
        saved = nullptr;
    }
    void SetUp() override {
        if (!loaded) GTEST_SKIP() << "bitbase files not generated in the build directory";
    }
    static inline bool loaded = false;
    static inline SavedBitbases* saved = nullptr;
};
