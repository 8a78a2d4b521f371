#pragma once
// The six bitbase files: their bits filled from the solved tables through the
// engine's own index layouts, and their block-compressed form.
#include <cstdint>
#include <string>
#include <vector>

struct BitbaseFile {
    std::string fileName;
    std::vector<uint8_t> bytes;   // the logical bit array
};

// Fills every file; fails loudly when two set-ups of one index disagree.
std::vector<BitbaseFile> fillBitbaseFiles();
// Header, block index and distinct blocks, with the block size that gives the
// smallest file.
std::vector<uint8_t> encodeBitbase(const std::vector<uint8_t>& bytes);
