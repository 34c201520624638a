// Writing a generator's whole set of files, all or nothing: each file is
// first written under a temporary name and renamed only once every one of
// them is done, so a failed run never leaves a half-made set that the build
// takes as current. A single file that must survive a crash or a power cut
// at any moment (a shard of hours' work) goes through writeFileWhole.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Makes root/folder (and root). On failure says so on standard error,
// naming tool, and returns false.
bool makeOutputFolder(const char* tool, const std::filesystem::path& root, const char* folder);

// Calls write(i, temporaryPath) for each of names (paths relative to root)
// until one returns false, then renames every temporary file to its name
// when all were written, and removes what is left. Returns whether the whole
// set is in place. write reports its own failures.
bool writeFileSet(const char* tool, const std::filesystem::path& root, const std::vector<std::string>& names,
                  const std::function<bool(size_t index, const std::string& temporaryPath)>& write);

// Writes bytes to path whole or not at all: a temporary file beside it
// (path + ".tmp"), flushed to the disk, renamed over path, and the folder
// flushed. On failure returns false with errno set, path as it was and no
// temporary file left.
bool writeFileWhole(const std::string& path, const void* bytes, size_t size);
