/*
 * Turns levels into names and typed names back into levels, both through one table.
 */
#include "ai/computer_level.h"

#include <cctype>
#include <cstddef>

// Indexed by level, so the order must match the enum's.
static const char* const LevelNames[ComputerLevelCount] = {"Easy", "Medium", "Hard", "Perfect"};

const char* computerLevelName(ComputerLevel level) { return level < ComputerLevelCount ? LevelNames[level] : "?"; }

bool findComputerLevel(const char* text, ComputerLevel* level) {
    if (!text) return false;
    for (int i = 0; i < ComputerLevelCount; i++) {
        const char* name = LevelNames[i];
        size_t k = 0;
        while (name[k] && text[k] &&
               std::tolower(static_cast<unsigned char>(text[k])) == std::tolower(static_cast<unsigned char>(name[k])))
            k++;
        // Both must end together: "eas" and "easyy" each leave a character over and fail.
        if (!name[k] && !text[k]) {
            *level = static_cast<ComputerLevel>(i);
            return true;
        }
    }
    return false;
}
