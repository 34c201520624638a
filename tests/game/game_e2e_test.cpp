// The real rowdrop in the build's ready-to-run folder, played as a player
// would: real X pointer moves and clicks, checked from screenshots.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ai/score_book.h"
#include "rules/position.h"
#include "server/clock.h"
#include "tests/engine/core/file_bytes.h"
#include "tests/support/board_picture.h"
#include "tests/support/desktop.h"
#include "tests/support/game_window.h"
#include "tests/support/process.h"
#include "tools/common/file_set.h"

namespace {

const WindowGeometry g{GameWindowTest::W, GameWindowTest::H};

// Whether a coin of a colour shows anywhere from the arrows down to the
// bottom row, but for the arrow of column pointed. The computer's coin
// falls from the arrows, and once it falls the turn is the person's again:
// their coin is offered before the computer's has landed.
bool coinOnBoard(const Picture& p, int pointed, bool (*colour)(int r, int g, int b)) {
    const WindowGeometry w = geometryOf(p);
    const int top = w.squeezedY(0.1), belowArrows = w.squeezedY(0.2), bottom = w.squeezedY(0.8);
    int seen = 0;
    for (int c = 0; c < 7; c++)
        seen += p.count(w.squeezedX(0.15 + 0.1 * c), c == pointed ? belowArrows : top, w.squeezedX(0.25 + 0.1 * c),
                        bottom, colour);
    return seen > w.probe() * w.probe();
}

class GameEndToEnd : public GameWindowTest {
protected:
    // Drops the mover's coin into a column the way a player does: point at
    // the arrow, see it show the mover's coin, click, and see the turn pass
    // (or the result appear). The fall takes 0.15 s of frame time and a
    // click during it is ignored, so before pointing at the arrow at least
    // 0.25 s must have passed since the previous drop was seen, and the
    // arrow's hover look, drawn by a frame that started after the pointer
    // moved, proves that the game has lived through that time since.
    void drop(int column, char mover, bool wins = false) {
        ASSERT_TRUE(movePointer(window, 2, 2));
        ASSERT_TRUE(until([](const Picture& p) {
            for (int c = 0; c < 7; c++)
                if (arrowShows(p, c) != '.') return false;
            return true;
        })) << "an arrow stayed hovered";
        const double wait = lastDropSeen + 0.25 - secondsNow();
        if (wait > 0) usleep(static_cast<useconds_t>(wait * 1e6));
        ASSERT_TRUE(movePointer(window, g.cellX(column), g.arrowY()));
        ASSERT_TRUE(until([&](const Picture& p) { return arrowShows(p, column) == mover; }))
            << "the arrow of column " << column << " does not show " << mover << "'s coin";
        ASSERT_TRUE(clickAt(window, g.cellX(column), g.arrowY()));
        const char next = mover == 'R' ? 'B' : 'R';
        ASSERT_TRUE(until([&](const Picture& p) { return wins ? resultShown(p) : arrowShows(p, column) == next; }))
            << "the click on column " << column << " did not pass the turn";
        lastDropSeen = secondsNow();
    }

    void expectCleanExit(const ChildResult& r) {
        EXPECT_FALSE(r.timedOut);
        EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(readFile(dir + "/settings").size(), 16u);
        EXPECT_TRUE(fileExists(dir + "/keybinds"));
    }

    // Presses the keys, in order, and sees the board become `after` (as
    // drop does, no earlier than 0.25 s after the previous drop was seen, so
    // that no key comes while a coin still falls).
    void keyDrop(const std::vector<std::string>& keys, const std::string& after) {
        const double wait = lastDropSeen + 0.25 - secondsNow();
        if (wait > 0) usleep(static_cast<useconds_t>(wait * 1e6));
        for (const std::string& k : keys) ASSERT_TRUE(pressKey(window, k)) << k;
        ASSERT_TRUE(until([&](const Picture& p) { return boardShown(p) == after; }))
            << "after the keys the board shows " << boardShown(shot("keys-unexpected.png")) << ", not " << after;
        lastDropSeen = secondsNow();
    }

    void openLocalMatch() {
        ASSERT_TRUE(until(mainMenuShown)) << "the main menu never appeared";
        ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.5)));  // "Local 2-Player Game (Offline)"
        ASSERT_TRUE(until(boardShownAtAll)) << "the board never appeared";
        ASSERT_TRUE(movePointer(window, 2, 2));
    }

    double lastDropSeen = 0;
};

TEST_F(GameEndToEnd, LocalMatchPlayedToAWinThenReplayBackAndExit) {
    start();
    ASSERT_TRUE(until(mainMenuShown)) << "the main menu never appeared";
    shot("main-menu.png");

    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.5)));  // "Local 2-Player Game (Offline)"
    ASSERT_TRUE(until(boardShownAtAll)) << "the board never appeared";
    ASSERT_TRUE(movePointer(window, 2, 2));
    EXPECT_EQ(boardShown(shot("local-empty.png")), "......./......./......./......./......./.......");

    // Red builds a column of four in column 0; blue plays column 1.
    for (int i = 0; i < 3; i++) {
        ASSERT_NO_FATAL_FAILURE(drop(0, 'R'));
        ASSERT_NO_FATAL_FAILURE(drop(1, 'B'));
    }
    ASSERT_NO_FATAL_FAILURE(drop(0, 'R', true));
    ASSERT_TRUE(movePointer(window, 2, 2));
    const char* const won = "RB...../RB...../RB...../R....../......./.......";
    ASSERT_TRUE(until([&](const Picture& p) { return boardShown(p) == won; }))
        << "the coins did not come to rest where they were dropped";
    // Red's line ringed in gold, once its last coin has come to rest.
    const char* const line = "X....../X....../X....../X....../......./.......";
    ASSERT_TRUE(until([&](const Picture& p) { return marksShown(p) == line; })) << "the winning line is not marked";
    const Picture shown = shot("local-red-wins.png");
    EXPECT_TRUE(resultShown(shown));
    EXPECT_EQ(boardShown(shown), won);
    EXPECT_EQ(marksShown(shown), line);

    // A click on the result (anywhere but the back button) replays.
    ASSERT_TRUE(clickAt(window, g.px(0.9), g.py(0.5)));
    ASSERT_TRUE(until([](const Picture& p) { return !resultShown(p) && boardShown(p)[0] == '.'; }));
    const Picture replay = shot("local-replay.png");
    EXPECT_EQ(boardShown(replay), "......./......./......./......./......./.......");
    EXPECT_EQ(marksShown(replay), "......./......./......./......./......./.......");
    ASSERT_NO_FATAL_FAILURE(drop(3, 'R'));
    ASSERT_TRUE(until([](const Picture& p) { return cellShows(p, 3, 0) == 'R'; }));

    ASSERT_TRUE(clickAt(window, g.px(0.125), g.py(0.965)));  // "Back to Main Menu"
    ASSERT_TRUE(until(mainMenuShown)) << "the main menu did not come back";
    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.785)));  // "Exit"
    expectCleanExit(game.wait(60));
}

TEST_F(GameEndToEnd, KeysAlonePlayALocalMatchToAWinAndDigitsDropIntoTheirColumns) {
    start();
    ASSERT_NO_FATAL_FAILURE(openLocalMatch());

    // The selection starts at the centre column; once a key moves it, its
    // arrow shows the mover's coin as a hovered arrow does.
    for (int i = 0; i < 3; i++) ASSERT_TRUE(pressKey(window, "Left"));
    ASSERT_TRUE(until([](const Picture& p) { return arrowShows(p, 0) == 'R'; })) << "the selection does not show";
    EXPECT_EQ(arrowShows(shot("keys-selection.png"), 3), '.');

    // Red builds four in column 0 with Down, Return and space; blue plays
    // column 1 with the digit 2 and with Right and space.
    std::string board = "R....../......./......./......./......./.......";
    ASSERT_NO_FATAL_FAILURE(keyDrop({"Down"}, board));
    board[1] = 'B';
    ASSERT_NO_FATAL_FAILURE(keyDrop({"2"}, board));
    board[8] = 'R';
    ASSERT_NO_FATAL_FAILURE(keyDrop({"Left", "Return"}, board));
    board[9] = 'B';
    ASSERT_NO_FATAL_FAILURE(keyDrop({"Right", "space"}, board));
    board[16] = 'R';
    ASSERT_NO_FATAL_FAILURE(keyDrop({"Left", "space"}, board));
    board[17] = 'B';
    ASSERT_NO_FATAL_FAILURE(keyDrop({"2"}, board));
    board[24] = 'R';
    ASSERT_NO_FATAL_FAILURE(keyDrop({"Left", "Down"}, board));
    ASSERT_TRUE(until(resultShown)) << "no result";
    shot("keys-red-wins.png");

    // Return replays; then each digit drops into its own column.
    ASSERT_TRUE(pressKey(window, "Return"));
    ASSERT_TRUE(until([](const Picture& p) { return !resultShown(p) && boardShown(p)[0] == '.'; }));
    board = "......./......./......./......./......./.......";
    for (int column = 0; column < 7; column++) {
        board[static_cast<size_t>(column)] = column % 2 ? 'B' : 'R';
        ASSERT_NO_FATAL_FAILURE(keyDrop({std::to_string(column + 1)}, board));
    }
    shot("keys-digits.png");
    ASSERT_TRUE(requestClose(window));
    expectCleanExit(game.wait(60));
}

// The pause menu's key-bind editor: its list has 16 rows in the window
// rectangle (0.275, 0.0725, 0.45, 0.8075), the key box of each at x 0.60125
// to 0.71375.
double editorKeyY(int row) { return 0.0725 + (row + 0.5) * 0.8075 / 16; }
bool isBackdrop(int r, int g, int b) { return r == 0x4f && g == 0x4f && b == 0x4f; }
bool isArmedFill(int r, int g, int b) { return r == 0x3f && g == 0x3f && b == 0x3f; }
bool isListWhite(int r, int g, int b) { return r > 230 && g > 230 && b > 230; }

TEST_F(GameEndToEnd, ADropCoinKeyReboundInTheKeyBindEditorDropsAfterARestart) {
    // A "keybinds" file from before the board had keys: it keeps its
    // entries and their order, and the board's binds come after them.
    const std::string before = u32le(4) + bindEntry("Scroll Up", 3, 1) + bindEntry("Scroll Down", 3, 0) +
                               bindEntry("Pause Menu", 1, SDLK_ESCAPE) + bindEntry("Show/Hide Framerate", 1, SDLK_F2);
    ASSERT_TRUE(writeFile(dir + "/keybinds", before));
    start();
    ASSERT_TRUE(until(mainMenuShown));

    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.695)));  // "Options"
    ASSERT_TRUE(until([](const Picture& p) { return p.count(0, 100, 200, 600, isBackdrop) > 90000; }))
        << "no pause menu";
    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.630625 + 0.096875 / 2)));  // "Edit Key Binds"
    ASSERT_TRUE(movePointer(window, 2, 2));
    ASSERT_TRUE(until([](const Picture& p) {
        return p.count(g.px(0.3), g.py(0.7), g.px(0.55), g.py(0.85), isListWhite) > 30000;
    })) << "no key-bind editor";
    shot("keys-editor.png");
    // "Drop Coin" is the seventh row: four loaded binds, "Column Left",
    // "Column Right", then it.
    const int y = g.py(editorKeyY(6));
    ASSERT_TRUE(clickAt(window, g.px(0.6575), y));
    ASSERT_TRUE(movePointer(window, 2, 2));  // a hovered key box shows no fill
    ASSERT_TRUE(until([&](const Picture& p) {
        return p.count(g.px(0.61), y - 5, g.px(0.70), y + 5, isArmedFill) > 500;
    })) << "the key box did not arm";
    ASSERT_TRUE(pressKey(window, "x"));
    ASSERT_TRUE(
        until([&](const Picture& p) { return p.count(g.px(0.61), y - 5, g.px(0.70), y + 5, isArmedFill) == 0; }));
    shot("keys-editor-x.png");
    ASSERT_TRUE(pressKey(window, "Escape"));  // the editor
    ASSERT_TRUE(pressKey(window, "Escape"));  // the menu
    ASSERT_TRUE(until(mainMenuShown));
    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.785)));  // "Exit"
    expectCleanExit(game.wait(60));
    EXPECT_EQ(readFile(dir + "/keybinds"),
              u32le(11) + before.substr(4) + bindEntry("Column Left", 1, SDLK_LEFT) +
                  bindEntry("Column Right", 1, SDLK_RIGHT) + bindEntry("Drop Coin", 1, SDLK_x) +
                  bindEntry("Undo Move", 1, SDLK_BACKSPACE) + bindEntry("Hint", 1, SDLK_h) +
                  bindEntry("Show Analysis", 1, SDLK_a) + bindEntry("Review Match", 1, SDLK_r));

    // The next run: x drops into the centre column, Down no more.
    start();
    ASSERT_NO_FATAL_FAILURE(openLocalMatch());
    ASSERT_NO_FATAL_FAILURE(keyDrop({"x"}, "...R.../......./......./......./......./......."));
    ASSERT_TRUE(pressKey(window, "Down"));
    usleep(500000);
    EXPECT_EQ(boardShown(shot()), "...R.../......./......./......./......./.......");
    ASSERT_NO_FATAL_FAILURE(keyDrop({"x"}, "...R.../...B.../......./......./......./......."));
    ASSERT_TRUE(requestClose(window));
    expectCleanExit(game.wait(60));
}

TEST_F(GameEndToEnd, TheOfflineComputerAnswersARedCoinWithABlueOne) {
    start();
    ASSERT_TRUE(until(mainMenuShown)) << "the main menu never appeared";
    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.5)));  // "Local 2-Player Game (Offline)"
    ASSERT_TRUE(until(boardShownAtAll)) << "the board never appeared";
    // The opponent button at the bottom right, mirroring "Back to Main Menu".
    ASSERT_TRUE(movePointer(window, 2, 2));
    const Picture local = shot("computer-empty.png");
    EXPECT_TRUE(buttonShown(local, 0.76, 0.94, 0.23));
    EXPECT_TRUE(buttonShown(local, 0.01, 0.94, 0.23));
    EXPECT_FALSE(coinOnBoard(local, -1, isRed));
    EXPECT_FALSE(coinOnBoard(local, -1, isBlue));

    ASSERT_TRUE(clickAt(window, g.px(0.875), g.py(0.965)));  // "Opponent: Friend" becomes "Computer (Easy)"
    ASSERT_TRUE(movePointer(window, g.cellX(3), g.arrowY()));
    ASSERT_TRUE(until([](const Picture& p) { return arrowShows(p, 3) == 'R'; })) << "the arrow offers no red coin";
    ASSERT_TRUE(clickAt(window, g.cellX(3), g.arrowY()));

    // The pointer stays on the arrow: while the computer has the turn the
    // arrow offers no coin, then a blue coin answers and the red one is
    // offered again. The computer's own coin starts its fall where the
    // arrow is drawn, so a coin seen there before the blue one is seen
    // anywhere else is only a fault when the blue one then lands in
    // another column.
    char seenWhileThinking = '.';
    ASSERT_TRUE(until([&](const Picture& p) {
        const std::string board = boardShown(p);
        if (board.find('B') == std::string::npos) {
            const char arrow = arrowShows(p, 3);
            if (cellShows(p, 3, 0) == 'R' && arrow != '.' && !coinOnBoard(p, 3, isBlue)) seenWhileThinking = arrow;
            return false;
        }
        return arrowShows(p, 3) == 'R';
    })) << "no blue coin answered the red one";
    // The blue coin comes to rest on the bottom row or on the red coin, and
    // the red one stays where it fell.
    ASSERT_TRUE(movePointer(window, 2, 2));
    std::string board;
    ASSERT_TRUE(until([&](const Picture& p) {
        board = boardShown(p);
        const size_t blue = board.find('B');
        return blue < 7 || blue == 8 + 3;
    })) << "the blue coin did not come to rest in a cell it can reach: "
        << board;
    shot("computer-answered.png");
    int red = 0, blue = 0;
    for (char c : board) {
        red += c == 'R';
        blue += c == 'B';
    }
    EXPECT_EQ(red, 1) << board;
    EXPECT_EQ(blue, 1) << board;
    EXPECT_EQ(board[3], 'R') << board;
    EXPECT_TRUE(seenWhileThinking == '.' || board[8 + 3] == 'B')
        << "the arrow offered a coin (" << seenWhileThinking << ") while the computer had the turn";

    ASSERT_TRUE(clickAt(window, g.px(0.125), g.py(0.965)));  // "Back to Main Menu"
    ASSERT_TRUE(until(mainMenuShown)) << "the main menu did not come back";
    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.785)));  // "Exit"
    expectCleanExit(game.wait(60));
}

// The band under the board: whether column's score label shows (white
// pixels under the column, between the board and the score line), and
// whether the line under it marks the column as a best one.
bool scoreShown(const Picture& p, int column) {
    const WindowGeometry w = geometryOf(p);
    const int x0 = w.squeezedX(0.15 + 0.1 * column), x1 = w.squeezedX(0.25 + 0.1 * column);
    return p.count(x0, w.py(0.805), x1, w.py(0.845), isWhite) > 20;
}
bool bestMarked(const Picture& p, int column) {
    const WindowGeometry w = geometryOf(p);
    const int x0 = w.squeezedX(0.15 + 0.1 * column), x1 = w.squeezedX(0.25 + 0.1 * column);
    return p.count(x0, w.py(0.846) - 1, x1, w.py(0.85) + 1, isWhite) > (x1 - x0) / 3;
}
// Which columns show a score, and which are marked best: "sssSsss".
std::string scoresShown(const Picture& p) {
    std::string s;
    for (int c = 0; c < 7; c++) s += !scoreShown(p, c) ? '.' : bestMarked(p, c) ? 'S' : 's';
    return s;
}
// The band's line of text (the review's move, a message).
bool bandLineShown(const Picture& p) {
    const WindowGeometry w = geometryOf(p);
    return p.count(0, w.py(0.855), w.width, w.py(0.89), isWhite) > 30;
}
// The pause menu's grey backdrop covers the window.
bool pauseMenuShown(const Picture& p) {
    const WindowGeometry w = geometryOf(p);
    return p.count(0, 0, w.width, w.height, [](int r, int g, int b) { return r == 79 && g == 79 && b == 79; }) >
           w.width * w.height / 2;
}

// The clipboard as another program on the display reads it.
std::string clipboardText() {
    const ChildResult r = runChild({"/usr/bin/xclip", "-selection", "clipboard", "-o"}, {}, 10);
    return r.out.empty() ? "(" + r.err + ")" : r.out;
}

TEST_F(GameEndToEnd, ColumnScoresAndTheReviewByRealKeys) {
    start();
    ASSERT_NO_FATAL_FAILURE(openLocalMatch());
    // A: the empty board's seven scores, the centre marked best.
    ASSERT_TRUE(pressKey(window, "a"));
    ASSERT_TRUE(until([](const Picture& p) { return scoresShown(p) == "sssSsss"; }))
        << "the row shows " << scoresShown(shot("analysis-unexpected.png"));
    EXPECT_FALSE(bandLineShown(shot("analysis-empty.png")));
    ASSERT_NO_FATAL_FAILURE(drop(3, 'R'));
    ASSERT_NO_FATAL_FAILURE(drop(3, 'B'));
    ASSERT_NO_FATAL_FAILURE(drop(4, 'R'));
    ASSERT_NO_FATAL_FAILURE(drop(2, 'B'));
    ASSERT_TRUE(movePointer(window, 2, 2));
    // The books hold every reply of red's here: the row follows at once.
    ASSERT_TRUE(until([](const Picture& p) {
        const std::string s = scoresShown(p);
        return s.find('.') == std::string::npos && s.find('S') != std::string::npos;
    })) << scoresShown(shot("analysis-moves-unexpected.png"));
    shot("analysis-three-moves.png");

    // R: the review, with its line; Left shows the board two moves back.
    ASSERT_TRUE(pressKey(window, "r"));
    ASSERT_TRUE(until(bandLineShown)) << "the review's line never showed";
    for (int i = 0; i < 3; i++) ASSERT_TRUE(pressKey(window, "Left"));
    ASSERT_TRUE(until([](const Picture& p) {
        return boardShown(p) == "...R.../......./......./......./......./.......";
    })) << boardShown(shot("review-unexpected.png"));
    // A click on an arrow drops nothing while the review is open.
    ASSERT_TRUE(clickAt(window, g.cellX(0), g.arrowY()));
    ASSERT_TRUE(movePointer(window, 2, 2));
    usleep(300000);
    EXPECT_EQ(boardShown(shot("review-one-move.png")), "...R.../......./......./......./......./.......");
    // Escape leaves the review, back to the match as it was, with no pause menu.
    ASSERT_TRUE(pressKey(window, "Escape"));
    ASSERT_TRUE(until([](const Picture& p) { return !bandLineShown(p) && boardShown(p)[2] == 'B'; }));
    const Picture back = shot("review-left.png");
    EXPECT_FALSE(pauseMenuShown(back));
    EXPECT_EQ(boardShown(back), "..BRR../...B.../......./......./......./.......");
    // A again: nothing under the board.
    ASSERT_TRUE(pressKey(window, "a"));
    ASSERT_TRUE(until([](const Picture& p) { return scoresShown(p) == "......."; }));

    ASSERT_TRUE(clickAt(window, g.px(0.125), g.py(0.965)));  // "Back to Main Menu"
    ASSERT_TRUE(until(mainMenuShown));
    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.785)));  // "Exit"
    expectCleanExit(game.wait(60));
}

// Gives the game in dir a score book of its own: the run folder's "rd"
// becomes a folder of links to its files but the book, which holds a
// made-up score (0) for every position one coin on from the positions of
// moves. The analysis then knows the column scores of that opening at once,
// where the solver would take minutes for the early ones.
void madeUpScoreBook(const std::string& dir, const std::string& moves) {
    namespace fs = std::filesystem;
    const fs::path rd = fs::path(dir) / "rd", run = fs::path(testEnv("ROWDROP_RUN_DIR")) / "rd";
    fs::remove(rd);
    fs::create_directory(rd);
    for (const fs::directory_entry& e : fs::directory_iterator(run))
        if (e.path().filename() != "scores.book") fs::create_symlink(e.path(), rd / e.path().filename());
    std::vector<ScoreBookItem> items;
    Position p;
    for (size_t k = 0; k <= moves.size(); k++) {
        for (int c = 0; c < BoardColumns; c++) {
            if (!canPlayColumn(p, c) || isWinningColumn(p, c)) continue;
            Position child = p;
            playColumn(&child, c);
            items.push_back(ScoreBookItem{canonicalKey(child).key, 0});
        }
        if (k < moves.size()) playColumn(&p, moves[k] - '1');
    }
    std::sort(items.begin(), items.end(), [](const ScoreBookItem& a, const ScoreBookItem& b) { return a.key < b.key; });
    items.erase(std::unique(items.begin(), items.end(),
                            [](const ScoreBookItem& a, const ScoreBookItem& b) { return a.key == b.key; }),
                items.end());
    const std::vector<unsigned char> bytes = makeScoreBook(items.data(), items.size());
    ASSERT_TRUE(writeFileWhole((rd / "scores.book").string(), bytes.data(), bytes.size()));
}

// Two people open with red 3, blue 5, red 2, blue 4, red 6, blue 1, the
// analysis on: no opening book holds these, yet each position's column scores
// are complete as soon as its coin has landed.
TEST_F(GameEndToEnd, WithTheScoreBookTheColumnScoresOfAnOpeningAreCompleteAtOnce) {
    const std::string opening = "352461";
    ASSERT_NO_FATAL_FAILURE(madeUpScoreBook(dir, opening));
    start();
    ASSERT_NO_FATAL_FAILURE(openLocalMatch());
    ASSERT_TRUE(pressKey(window, "a"));
    auto scoresComplete = [&](const std::string& name) {
        std::string shown;
        // Well within a second; without the book the early ones take minutes.
        const bool complete = waitUntil(
            [&] {
                shown = scoresShown(shot());
                return shown.find('.') == std::string::npos;
            },
            2, 0.05);
        EXPECT_TRUE(complete) << name << ": the scores show " << scoresShown(shot(name + "-unexpected.png"));
    };
    scoresComplete("book-empty");
    for (size_t k = 0; k < opening.size(); k++) {
        ASSERT_NO_FATAL_FAILURE(drop(opening[k] - '1', k % 2 ? 'B' : 'R'));
        scoresComplete("book-" + opening.substr(0, k + 1));
    }
    shot("book-opening.png");
    ASSERT_TRUE(clickAt(window, g.px(0.125), g.py(0.965)));  // "Back to Main Menu"
    ASSERT_TRUE(until(mainMenuShown));
    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.785)));  // "Exit"
    const ChildResult r = game.wait(60);
    expectCleanExit(r);
    EXPECT_EQ(r.err.find("score book"), std::string::npos) << r.err;
}

TEST_F(GameEndToEnd, PositionsCopiedAndPastedThroughTheRealClipboard) {
    start();
    ASSERT_NO_FATAL_FAILURE(openLocalMatch());
    ASSERT_NO_FATAL_FAILURE(drop(3, 'R'));
    ASSERT_NO_FATAL_FAILURE(drop(3, 'B'));
    ASSERT_NO_FATAL_FAILURE(drop(4, 'R'));
    ASSERT_NO_FATAL_FAILURE(drop(2, 'B'));
    ASSERT_TRUE(movePointer(window, 2, 2));
    const std::string played = "..BRR../...B.../......./......./......./.......";
    ASSERT_TRUE(until([&](const Picture& p) { return boardShown(p) == played; }));

    // Ctrl+C: another program reads the digits.
    ASSERT_TRUE(pressKey(window, "ctrl+c"));
    std::string copied;
    ASSERT_TRUE(waitUntil(
        [&] {
            copied = clipboardText();
            return copied == "4453";
        },
        10))
        << "the clipboard holds \"" << copied << "\"" << (shot("copy-unexpected.png"), "");

    // Another program offers text; Ctrl+V sets it up, whitespace and all.
    auto offer = [&](const std::string& text, Child* xclip) {
        const std::string file = dir + "/clip.txt";
        ASSERT_TRUE(writeFile(file, text));
        ASSERT_TRUE(xclip->start({"/usr/bin/xclip", "-quiet", "-selection", "clipboard", "-i", file}));
        ASSERT_TRUE(waitUntil([&] { return clipboardText() == text; }, 10)) << "xclip did not take the clipboard";
    };
    {
        Child xclip;
        ASSERT_NO_FATAL_FAILURE(offer(" 445366\n", &xclip));
        ASSERT_TRUE(pressKey(window, "ctrl+v"));
        const std::string pasted = "..BRRR./...B.B./......./......./......./.......";
        ASSERT_TRUE(until([&](const Picture& p) { return boardShown(p) == pasted; }))
            << boardShown(shot("paste-unexpected.png"));
        // Red to move: its coin drops where it is dropped.
        ASSERT_NO_FATAL_FAILURE(drop(0, 'R'));
    }
    const std::string after = "R.BRRR./...B.B./......./......./......./.......";
    ASSERT_TRUE(movePointer(window, 2, 2));
    ASSERT_TRUE(until([&](const Picture& p) { return boardShown(p) == after; }));

    // Text that is no unfinished position leaves the board and says why.
    for (const std::string bad : {"44a5", "4444444", "1212121"}) {
        SCOPED_TRACE(bad);
        Child xclip;
        ASSERT_NO_FATAL_FAILURE(offer(bad, &xclip));
        ASSERT_TRUE(pressKey(window, "ctrl+v"));
        ASSERT_TRUE(until(bandLineShown)) << "no message";
        EXPECT_EQ(boardShown(shot("paste-refused.png")), after);
        ASSERT_TRUE(until([](const Picture& p) { return !bandLineShown(p); })) << "the message stayed";
        EXPECT_EQ(boardShown(shot()), after);
    }

    ASSERT_TRUE(clickAt(window, g.px(0.125), g.py(0.965)));  // "Back to Main Menu"
    ASSERT_TRUE(until(mainMenuShown));
    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.785)));  // "Exit"
    expectCleanExit(game.wait(60));
}

TEST_F(GameEndToEnd, PlayingBlueTheComputerOpensWithRedAndAnswersTheBlueCoin) {
    start();
    ASSERT_NO_FATAL_FAILURE(openLocalMatch());
    // The colour's button shows only against the computer, just above the
    // opponent's.
    EXPECT_FALSE(buttonShown(shot(), 0.76, 0.88, 0.23));
    ASSERT_TRUE(clickAt(window, g.px(0.875), g.py(0.965)));  // "Opponent: Computer (Easy)"
    ASSERT_TRUE(movePointer(window, 2, 2));
    // The opponent's button shows its plain look once the pointer has left it.
    ASSERT_TRUE(until([](const Picture& p) {
        return buttonShown(p, 0.76, 0.88, 0.23) && buttonShown(p, 0.76, 0.94, 0.23);
    })) << "no colour button";
    const Picture choice = shot("computer-colour-button.png");
    EXPECT_EQ(boardShown(choice), "......./......./......./......./......./.......");
    EXPECT_FALSE(coinOnBoard(choice, -1, isRed));

    // "You Play: Blue (Second)": the computer's red coin falls by itself to
    // the bottom row, and until it is played the arrow under the pointer
    // offers no coin (a coin there before the red one shows anywhere else
    // may be the computer's own, starting its fall in that column).
    ASSERT_TRUE(clickAt(window, g.px(0.875), g.py(0.905)));
    ASSERT_TRUE(movePointer(window, g.cellX(3), g.arrowY()));
    char seenOnRedsTurn = '.';
    std::string board;
    ASSERT_TRUE(until([&](const Picture& p) {
        board = boardShown(p);
        const size_t red = board.find('R');
        if (red == std::string::npos) {
            const char arrow = arrowShows(p, 3);
            if (arrow != '.' && !coinOnBoard(p, 3, isRed)) seenOnRedsTurn = arrow;
            return false;
        }
        return red < 7 && red == board.rfind('R') && arrowShows(p, 3) == 'B';
    })) << "the computer's red coin never came to rest: "
        << board;
    EXPECT_TRUE(seenOnRedsTurn == '.' || board[3] == 'R')
        << "an arrow offered a coin (" << seenOnRedsTurn << ") on the computer's turn";
    shot("computer-opened.png");
    EXPECT_EQ(board.find('B'), std::string::npos) << board;

    // Blue's coin, then the computer's red answer.
    ASSERT_TRUE(clickAt(window, g.cellX(3), g.arrowY()));
    ASSERT_TRUE(movePointer(window, 2, 2));
    ASSERT_TRUE(until([&](const Picture& p) {
        board = boardShown(p);
        int red = 0, blue = 0;
        for (char c : board) {
            red += c == 'R';
            blue += c == 'B';
        }
        return red == 2 && blue == 1;
    })) << "no red coin answered the blue one: "
        << board;
    shot("computer-answered-blue.png");

    ASSERT_TRUE(clickAt(window, g.px(0.125), g.py(0.965)));  // "Back to Main Menu"
    ASSERT_TRUE(until(mainMenuShown)) << "the main menu did not come back";
    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.785)));  // "Exit"
    expectCleanExit(game.wait(60));
}

TEST_F(GameEndToEnd, AboutScreenOpensTheLicenceAndClosingTheWindowEndsTheGame) {
    // A stand-in for the desktop's opener records what it was asked to open.
    const std::string bin = dir + "/bin", opened = dir + "/opened";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + opened +
                                                 ".part\"\n"
                                                 "mv \"" +
                                                 opened + ".part\" \"" + opened + "\"\n"));
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
    start({"PATH=" + bin + ":" + testEnv("PATH", "/usr/bin:/bin")});
    ASSERT_TRUE(until(mainMenuShown));

    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.605)));  // "About"
    // The outline of "ENet License".
    ASSERT_TRUE(until([](const Picture& p) { return buttonShown(p, 0.3, 0.475, 0.4); }))
        << "the about screen never appeared";
    ASSERT_TRUE(movePointer(window, 2, 2));
    const Picture about = shot("about.png");
    EXPECT_FALSE(mainMenuShown(about));

    ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.5)));  // "ENet License"
    ASSERT_TRUE(waitUntil([&] { return fileExists(opened); }, 30)) << "the licence was never opened";
    char* real = realpath(dir.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string expected = std::string("1\nfile://") + real + "/LICENSE.enet.txt\n";
    free(real);
    EXPECT_EQ(readFile(opened), expected);
    EXPECT_TRUE(game.running()) << "the game must not wait for the viewer";

    ASSERT_TRUE(requestClose(window));
    expectCleanExit(game.wait(60));
}

}  // namespace
