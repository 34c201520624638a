// Writing a generator's whole set of files, all or nothing: each file is
// first written under a temporary name and renamed only once every one of
// them is done, so a failed run never leaves a half-made set that the build
// takes as current.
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
