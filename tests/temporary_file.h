#pragma once
// Fixture files for the tests that read files: named after the running test
// too, since ctest runs the tests as separate processes side by side, sharing
// the temporary directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline std::string temporaryPath(const std::string& name) {
    return testing::TempDir() + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name;
}

inline std::string writeTemporary(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = temporaryPath(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file) {
        // An empty vector's data() may be null, which fwrite must not get.
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}
