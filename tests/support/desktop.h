// Driving real programs on the X display named by DISPLAY as a player
// would: finding their window, moving the pointer and clicking with xdotool
// (real X input), reading the window's pixels from the X server (as import
// and xwd do), and asking a window to close the way a window manager does.
// For end-to-end tests.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Child;

// A screenshot: rows top first, each pixel 0xAABBGGRR (bytes r, g, b, a).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // How many pixels of the rectangle [x0, x1) x [y0, y1) (clipped to the
    // picture) satisfy test, which gets r, g, b.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(int r, int g, int b)>& test) const;
};

// Polls condition every pollSeconds until it holds (true) or timeoutSeconds
// pass (false).
bool waitUntil(const std::function<bool()>& condition, double timeoutSeconds, double pollSeconds = 0.05);

// The visible top-level window of a process, waiting for it to appear; 0
// when none appears in time.
unsigned long waitForWindow(pid_t pid, double timeoutSeconds);
// Size of a window in pixels; false when it does not exist.
bool windowSize(unsigned long window, int* width, int* height);
// Moves the pointer to (x, y) pixels inside the window and checks that it
// got there (retrying within a bound: xdotool's own --sync can wait forever).
bool movePointer(unsigned long window, int x, int y);
// Moves there, then presses and releases button (1 left, 3 right).
bool clickAt(unsigned long window, int x, int y, int button = 1);
// Gives the window the input focus (no window manager does) and presses and
// releases a key, named as xdotool names keys ("Escape", "F1", "p").
bool pressKey(unsigned long window, const std::string& key);
// The window's current contents (the pointer is never in the picture); a
// PNG copy is written to savePath when one is given.
bool takeScreenshot(unsigned long window, Picture* picture, const std::string& savePath = "");
// Sends WM_DELETE_WINDOW, as a window manager does when its close button
// is clicked.
bool requestClose(unsigned long window);
// Resizes the window (no window manager: the program sees the new size).
bool resizeWindow(unsigned long window, int width, int height);
// Moves the window's top left corner to (x, y) on the screen, so that
// windows of several programs can lie side by side.
bool moveWindow(unsigned long window, int x, int y);
// Gives the window the keyboard focus (no window manager does it on a
// click) and checks that it has it.
bool focusWindow(unsigned long window);
// Gives the keyboard focus to the root window, so that no program's window
// has it: as when the player works in another program.
bool focusAway();
// Real key presses to the focused window: the characters of text, or one
// key by its X name ("Return").
bool typeText(const std::string& text);
bool pressKey(const std::string& keyName);

// Starts a build of the game in workDir, at low priority (under Xvfb it
// runs uncapped and takes a whole core): command is the program and its
// arguments, with whatever runs it in front (setpriv, to run it as another
// user).
bool startProgram(Child* child, const std::vector<std::string>& command, const std::string& workDir,
                  const std::vector<std::string>& extraEnv = {});
// The same for the build's rowdrop in its run folder.
bool startGame(Child* child, const std::string& workDir, const std::vector<std::string>& args = {},
               const std::vector<std::string>& extraEnv = {});

// startProgram, then the game's window (0 when none appears). The X server
// refuses a connection now and then under load; such a start ends at once,
// with "Could not initialize SDL." when the game is told to use X, or with
// the game's own "no display" line when it is not, and is tried again, three
// times at most. *startError gets the standard output and error of a start
// that failed otherwise.
unsigned long startProgramWindow(Child* child, const std::vector<std::string>& command, const std::string& workDir,
                                 const std::vector<std::string>& extraEnv = {}, std::string* startError = nullptr);
// startProgramWindow for the build's rowdrop, told to use X: otherwise SDL
// would fall back to drawing off screen when the X server refuses it.
unsigned long startGameWindow(Child* child, const std::string& workDir, const std::vector<std::string>& args = {},
                              const std::vector<std::string>& extraEnv = {}, std::string* startError = nullptr);

// The icon a window shows, as a window manager reads it (_NET_WM_ICON, the
// first picture there); false when the window sets none.
bool windowIcon(unsigned long window, Picture* icon);

// When ROWDROP_SCREENSHOT_DIR is set, a copy of a screenshot is kept there
// under name (for looking at what a test saw); else "".
std::string screenshotKeepPath(const std::string& name);
