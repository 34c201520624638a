// QuarnOpts tests: the menu installed as the game's entry installs it, on
// the real engine window, driven through the real event queue.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/keybind.h"

struct Box;
struct Texture;

// The game's colours: backdrop, panels, text, highlight.
constexpr uint32_t kBackdrop = 0xff4f4f4fu, kPanel = 0xff2f2f2fu, kText = 0xffffffffu, kHighlight = 0xbfff7f3fu;

// The text a box shows ("" without a texture) and the colour it was
// rendered in.
std::string textOf(const Box* box);
uint32_t textColourOf(const Box* box);
// A press and release of button at the centre of box, then one frame.
void clickOn(const Box* box, uint8_t button = SDL_BUTTON_LEFT);
void clickAt(double x, double y, uint8_t button = SDL_BUTTON_LEFT);
// A key press and release, then one frame.
void pressKey(SDL_Keycode key);
KeyBind* findBind(const char* name);

class OptsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the module again (after changing the engine settings it reads).
    void restartMenu();

private:
    std::vector<InputKey> savedKeys;
};
