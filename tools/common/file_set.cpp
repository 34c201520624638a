#include "tools/common/file_set.h"

#include <cstdio>

namespace fs = std::filesystem;

bool makeOutputFolder(const char* tool, const fs::path& root, const char* folder) {
    std::error_code error;
    fs::create_directories(root / folder, error);
    if (!error) return true;
    std::fprintf(stderr, "%s: cannot make %s: %s\n", tool, (root / folder).c_str(), error.message().c_str());
    return false;
}

bool writeFileSet(const char* tool, const fs::path& root, const std::vector<std::string>& names,
                  const std::function<bool(size_t index, const std::string& temporaryPath)>& write) {
    bool ok = true;
    for (size_t i = 0; i < names.size() && ok; i++) ok = write(i, (root / names[i]).string() + ".part");
    std::error_code error;
    for (const std::string& name : names) {
        const fs::path final = root / name;
        const fs::path temporary = final.string() + ".part";
        if (ok) {
            fs::rename(temporary, final, error);
            if (error) {
                std::fprintf(stderr, "%s: cannot write %s: %s\n", tool, final.c_str(), error.message().c_str());
                ok = false;
            }
        }
        fs::remove(temporary, error);
    }
    return ok;
}
