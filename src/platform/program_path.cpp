#include "platform/program_path.h"

#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::filesystem::path findProgramDirectory() {
    std::error_code error;
#ifdef _WIN32
    // The loader's own record of the module, in UTF-16 so that any folder
    // name survives; the buffer grows until the whole path fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            std::filesystem::path program(std::wstring(buffer.data(), length));
            const std::filesystem::path resolved = std::filesystem::canonical(program, error);
            return (error ? program : resolved).parent_path();
        }
        if (buffer.size() >= 32768) return {};   // the longest path Windows has
        buffer.resize(buffer.size() * 2);
    }
#else
    // The kernel's link to the program file is already free of symbolic
    // links; other systems have no such link and get no program folder.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.is_absolute()) return {};
    return program.parent_path();
#endif
}

}  // namespace

const std::filesystem::path& programDirectory() {
    static const std::filesystem::path directory = findProgramDirectory();
    return directory;
}
