// For display tests: a main() that starts the engine once (a real window
// and OpenGL context under the test's X display), in a fresh working
// folder, then runs the tests. Link rowdrop_engine_test_main and mark the
// test OWN_MAIN and DISPLAY.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Box;

// The working folder the engine was started in (a temporary folder).
const std::string& engineTestDir();
// Runs n frames.
void runFrames(int n = 1);
// Reads back the frame just drawn (the back buffer), rows top first, as
// 0xAABBGGRR words; width and height of the window.
std::vector<uint32_t> readFrame(int* width = nullptr, int* height = nullptr);
uint32_t pixelAt(const std::vector<uint32_t>& frame, int width, int x, int y);
// Resizes the window and runs frames until the engine has seen the size.
void setWindowSize(int width, int height);
// Destroys every Box (between tests).
void destroyAllBoxes();
