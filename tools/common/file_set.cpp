/*
 * Puts files in place by writing them under temporary names and renaming them. writeFileSet holds
 * back the renames until the whole set is written; writeFileWhole handles one file and adds
 * flushes to the disk around its rename.
 */
#include "tools/common/file_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
    // Runs over all names even after a failure, to clear the temporary files. After a successful
    // rename there is nothing left to remove, and ok keeps an earlier failure although error is
    // reused.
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

// write may take only part: if 4 of 10 bytes go, the next call offers the other 6. A call
// interrupted by a signal is repeated.
static bool writeAll(int fd, const char* data, size_t size) {
    while (size) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeFileWhole(const std::string& path, const void* bytes, size_t size) {
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data is flushed before the rename, or a power cut could leave the final name on
    // incomplete contents.
    bool written = writeAll(fd, static_cast<const char*>(bytes), size) && fsync(fd) == 0;
    // Kept because close and unlink may overwrite errno.
    int failed = errno;
    close(fd);
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        failed = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        errno = failed;
        return false;
    }
    // The rename reaches the disk with its folder.
    const int folder = open(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path().c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}
