/*
 * Finds and opens files for binary reading, checking the type before opening. The public functions
 * reject null and empty names, then hand a path to the file-local overloads; openDataFile tries
 * the name as given before the program's folder. A null file goes with a length of -1.
 */
#include "platform/data_file.h"

#include <filesystem>
#include <system_error>

#include "platform/program_path.h"

namespace {

int64_t regularFileSize(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || error) return -1;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The size is unsigned, so the limit is checked before the cast; a larger value could turn
    // negative and look like a failure.
    if (error || size > static_cast<std::uintmax_t>(INT64_MAX)) return -1;
    return static_cast<int64_t>(size);
}

std::FILE* openRegularFile(const std::filesystem::path& path, int64_t& length) {
    length = regularFileSize(path);
    if (length < 0) return nullptr;
#ifdef _WIN32
    // The wide name reaches folders whose names the narrow code page lacks.
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file) length = -1;
    return file;
}

}  // namespace

int64_t regularFileSize(const char* fileName) {
    if (!fileName || !*fileName) return -1;
    // The explicit path selects the overload above; passing fileName itself would make this
    // function call itself.
    return regularFileSize(std::filesystem::path(fileName));
}

std::FILE* openRegularFile(const char* fileName, int64_t& length) {
    length = -1;
    if (!fileName || !*fileName) return nullptr;
    return openRegularFile(std::filesystem::path(fileName), length);
}

std::FILE* openDataFile(const char* fileName, int64_t& length) {
    std::FILE* file = openRegularFile(fileName, length);
    if (file || !fileName || !*fileName) return file;
    const std::filesystem::path name(fileName);
    // Joining a rooted name would drop the program's folder, and an empty folder would only repeat
    // the first attempt. The length is already -1 here.
    if (name.has_root_path() || programDirectory().empty()) return nullptr;
    return openRegularFile(programDirectory() / name, length);
}
