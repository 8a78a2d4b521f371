#include "platform/data_file.h"

#include <filesystem>
#include <system_error>

int64_t regularFileSize(const char* fileName) {
    if (!fileName || !*fileName) return -1;
    std::error_code error;
    const std::filesystem::path path(fileName);
    if (!std::filesystem::is_regular_file(path, error) || error) return -1;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > static_cast<std::uintmax_t>(INT64_MAX)) return -1;
    return static_cast<int64_t>(size);
}

std::FILE* openRegularFile(const char* fileName, int64_t& length) {
    length = regularFileSize(fileName);
    if (length < 0) return nullptr;
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) length = -1;
    return file;
}
