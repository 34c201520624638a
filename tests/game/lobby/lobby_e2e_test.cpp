// Two players meet online, as players would: the real rowdrop-lobby and two
// real rowdrop games, each in a working folder of its own, side by side on
// the X display, driven with real X pointer and key input and checked from
// screenshots of their windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/support/board_picture.h"
#include "tests/support/desktop.h"
#include "tests/support/enet_peer.h"
#include "tests/support/lobby_server.h"
#include "tests/support/process.h"

namespace {

// Two windows of this size fit side by side on the suite's 1920 x 1080
// display.
constexpr int WinW = 940, WinH = 528;

// The lobby's layout, window-relative: the players' list under the name
// label, 20 rows; in each row the name on the left, the invitation button
// on the right.
constexpr double ListX = 0.25, ListY = 0.0625, ListW = 0.75, RowH = 0.9375 / 20;
double rowY(int row) { return ListY + RowH * row; }

bool isOlive(int r, int g, int b) { return r > 80 && g > 80 && b < 60 && std::abs(r - g) < 30; }
bool isSentBlue(int r, int g, int b) { return b > 80 && r < 40 && g < b - 30; }
bool isGreenText(int r, int g, int b) { return g > 80 && r < 50 && b < 50; }

// What a row's invitation button shows: 'O' "Invite?", 'S' "Invite Sent",
// 'R' "Invite Received", '.' nothing.
char inviteShows(const Picture& p, int row) {
    const WindowGeometry g = geometryOf(p);
    const int x0 = g.px(ListX + 0.71 * ListW), x1 = g.px(ListX + 0.99 * ListW);
    const int y0 = g.py(rowY(row) + 0.1 * RowH), y1 = g.py(rowY(row) + 0.9 * RowH);
    if (p.count(x0, y0, x1, y1, isOlive) > 40) return 'O';
    if (p.count(x0, y0, x1, y1, isSentBlue) > 40) return 'S';
    if (p.count(x0, y0, x1, y1, isGreenText) > 40) return 'R';
    return '.';
}

// How wide, in pixels, the white name in a row is drawn (0: no name).
int nameWidth(const Picture& p, int row) {
    const WindowGeometry g = geometryOf(p);
    const int y0 = g.py(rowY(row)), y1 = g.py(rowY(row) + RowH);
    int left = p.width, right = -1;
    for (int x = g.px(ListX); x < g.px(ListX + 0.7 * ListW); x++)
        if (p.count(x, y0, x + 1, y1, isWhite) > 0) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    return right < 0 ? 0 : right - left + 1;
}

bool lobbyShown(const Picture& p) { return buttonShown(p, 0.01, 0.01, 0.23); }  // "Change Name"
bool cancelShown(const Picture& p) { return buttonShown(p, 0.4, 0.65, 0.2); }   // "Cancel"
bool failureShown(const Picture& p) {
    const WindowGeometry g = geometryOf(p);
    return p.count(0, g.py(0.57), p.width, g.py(0.63), isRed) > 200 * g.height / 720;  // "Unable to connect."
}

const std::string EmptyBoard = "......./......./......./......./......./.......";

// One player: a game in a folder of its own, its window and what it shows.
struct Player {
    std::string name;  // for messages and kept screenshots
    std::string dir;
    Child game;
    unsigned long window = 0;
    WindowGeometry g;

    ~Player() {
        if (!dir.empty()) removeTree(dir);
    }

    Picture shot(const std::string& keepAs = "") {
        Picture p;
        EXPECT_TRUE(takeScreenshot(window, &p, keepAs.empty() ? "" : screenshotKeepPath(name + "-" + keepAs)));
        return p;
    }
    // Screenshots until one satisfies test, within a generous bound.
    bool until(const std::function<bool(const Picture&)>& test, double seconds = 60) {
        return waitUntil([&] { return test(shot()); }, seconds, 0.1);
    }
    bool click(double x, double y) { return clickAt(window, g.px(x), g.py(y)); }
};

class LobbyEndToEnd : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fileExists(testEnv("ROWDROP_RUN_DIR") + "/rd/coin_red.png")); }

    // Starts a game pointed at host, with its window's top left corner at
    // (x, y) and, when small is set, the size that lets two windows lie side
    // by side; waits for its main menu.
    void start(Player* p, const std::string& name, const std::string& host, int x, bool small) {
        p->name = name;
        p->dir = makeTempDir("rowdrop-lobby-e2e");
        linkGameFiles(p->dir);
        ASSERT_TRUE(startGame(&p->game, p->dir, {"-host=" + host}));
        p->window = waitForWindow(p->game.pid(), 60);
        ASSERT_NE(p->window, 0u) << p->game.err();
        if (small) {
            ASSERT_TRUE(resizeWindow(p->window, WinW, WinH));
        }
        ASSERT_TRUE(moveWindow(p->window, x, 0));
        int w = 0, h = 0;
        ASSERT_TRUE(windowSize(p->window, &w, &h));
        ASSERT_LT(h, 1000);
        p->g = WindowGeometry{w, h};
        park(*p);
        ASSERT_TRUE(p->until(mainMenuShown)) << name << ": the main menu never appeared";
    }
    // The lobby server, and a and b side by side, pointed at it.
    void startTwo(LobbyServer* server, Player* a, Player* b) {
        ASSERT_TRUE(server->start());
        const std::string host = "127.0.0.1:" + std::to_string(server->port);
        ASSERT_NO_FATAL_FAILURE(start(a, "a", host, 0, true));
        ASSERT_NO_FATAL_FAILURE(start(b, "b", host, 960, true));
    }
    // The pointer below every window (all lie at the top of the screen), so
    // that nothing shows its hover look.
    void park(const Player& p) { ASSERT_TRUE(movePointer(p.window, 20, 1040)); }

    void expectCleanExit(Player& p) {
        const ChildResult r = p.game.wait(60);
        EXPECT_FALSE(r.timedOut) << p.name;
        EXPECT_TRUE(r.exited) << p.name << ": signal " << r.signal << "\n" << r.err;
        EXPECT_EQ(r.exitCode, 0) << p.name << "\n" << r.err;
        EXPECT_EQ(readFile(p.dir + "/settings").size(), 16u) << p.name;
    }
};

// Both see the board as expected (else what they show is kept, when
// screenshots are kept).
bool bothShow(Player& a, Player& b, const std::string& board) {
    for (Player* p : {&a, &b})
        if (!p->until([&](const Picture& s) { return boardShown(s) == board; })) {
            ADD_FAILURE() << p->name << " shows " << boardShown(p->shot("unexpected-board.png")) << ", not " << board;
            return false;
        }
    return true;
}

TEST_F(LobbyEndToEnd, TwoPlayersMeetRenameInvitePlayToAWinAndOneAbandonsTheNext) {
    LobbyServer server;
    Player a, b;
    ASSERT_NO_FATAL_FAILURE(startTwo(&server, &a, &b));

    // "Connect to Public Lobby (Online)": a first, so that it is player #1.
    ASSERT_TRUE(a.click(0.5, 0.38));
    ASSERT_TRUE(a.until(lobbyShown)) << "a never reached the lobby\n" << server.log();
    ASSERT_TRUE(server.waitForLog("join #1"));
    ASSERT_TRUE(b.click(0.5, 0.38));
    park(a);
    ASSERT_TRUE(b.until(lobbyShown)) << "b never reached the lobby\n" << server.log();
    // Each lists the other, free to invite.
    ASSERT_TRUE(a.until([](const Picture& p) { return inviteShows(p, 0) == 'O'; })) << "a does not list b";
    ASSERT_TRUE(b.until([](const Picture& p) { return inviteShows(p, 0) == 'O'; })) << "b does not list a";
    a.shot("lobby.png");
    const int defaultWidth = nameWidth(b.shot("lobby.png"), 0);  // "User #1"
    ASSERT_GT(defaultWidth, 0);
    EXPECT_EQ(inviteShows(a.shot(), 1), '.');

    // a takes the name "Ada": b's row for a shows the shorter name.
    ASSERT_TRUE(a.click(0.125, 0.035));  // "Change Name"
    ASSERT_TRUE(focusWindow(a.window));
    ASSERT_TRUE(typeText("Ada"));
    ASSERT_TRUE(pressKey("Return"));
    ASSERT_TRUE(server.waitForLog("name #1: \"Ada\"")) << server.log();
    ASSERT_TRUE(b.until([&](const Picture& p) {
        const int w = nameWidth(p, 0);
        return w > 0 && w < defaultWidth * 3 / 4;
    })) << "b never showed a's new name";
    b.shot("renamed.png");

    // a invites b; b sees the invitation and accepts it.
    ASSERT_TRUE(a.click(ListX + 0.85 * ListW, rowY(0) + RowH / 2));
    park(a);
    ASSERT_TRUE(a.until([](const Picture& p) { return inviteShows(p, 0) == 'S'; })) << "no \"Invite Sent\"";
    ASSERT_TRUE(b.until([](const Picture& p) { return inviteShows(p, 0) == 'R'; })) << "no \"Invite Received\"";
    b.shot("invited.png");
    ASSERT_TRUE(b.click(ListX + 0.85 * ListW, rowY(0) + RowH / 2));
    park(b);
    // The banner covers the board for three seconds, then the empty board.
    ASSERT_TRUE(a.until([](const Picture& p) { return boardShownAtAll(p) && boardShown(p) == EmptyBoard; }));
    ASSERT_TRUE(b.until([](const Picture& p) { return boardShownAtAll(p) && boardShown(p) == EmptyBoard; }));
    EXPECT_FALSE(lobbyShown(a.shot()));

    // The inviter plays red and moves first. Red builds four in column 0.
    std::string board = EmptyBoard;
    int height[7] = {};
    auto move = [&](Player& mover, Player& other, int column, char colour) {
        ASSERT_TRUE(mover.until([&](const Picture& p) { return arrowVisible(p, column); }))
            << mover.name << " never got the turn";
        ASSERT_TRUE(other.until([&](const Picture& p) { return !arrowVisible(p, column); }))
            << other.name << " shows arrows out of turn";
        ASSERT_TRUE(clickAt(mover.window, mover.g.cellX(column), mover.g.arrowY()));
        park(mover);
        board[height[column]++ * 8 + column] = colour;
        ASSERT_TRUE(bothShow(mover, other, board)) << "after " << colour << " in column " << column;
    };
    for (int i = 0; i < 3; i++) {
        ASSERT_NO_FATAL_FAILURE(move(a, b, 0, 'R'));
        ASSERT_NO_FATAL_FAILURE(move(b, a, 1, 'B'));
    }
    ASSERT_NO_FATAL_FAILURE(move(a, b, 0, 'R'));
    ASSERT_TRUE(a.until(resultShown)) << "a shows no result";
    ASSERT_TRUE(b.until(resultShown)) << "b shows no result";
    // Both see red's line ringed in gold, behind the result's veil.
    const std::string line = "X....../X....../X....../X....../......./.......";
    for (Player* p : {&a, &b}) {
        ASSERT_TRUE(p->until([&](const Picture& s) { return marksShown(s) == line; }))
            << p->name << " shows the marks " << marksShown(p->shot("unexpected-marks.png")) << ", not " << line;
    }
    const Picture endA = a.shot("red-wins.png"), endB = b.shot("red-wins.png");
    EXPECT_EQ(boardShown(endA), "RB...../RB...../RB...../R....../......./.......");
    EXPECT_EQ(boardShown(endB), boardShown(endA));
    EXPECT_FALSE(arrowVisible(endA, 2));
    EXPECT_FALSE(arrowVisible(endB, 2));
    ASSERT_TRUE(server.waitForLog("ends after 7 moves")) << server.log();

    // A click on the result: both back in the lobby, free to play again.
    ASSERT_TRUE(a.click(0.5, 0.9));
    ASSERT_TRUE(b.click(0.5, 0.9));
    park(b);
    for (Player* p : {&a, &b}) {
        ASSERT_TRUE(p->until([](const Picture& s) { return lobbyShown(s) && inviteShows(s, 0) == 'O'; }))
            << p->name << " is not back in the lobby";
        EXPECT_FALSE(boardShownAtAll(p->shot()));
    }

    // The next match: b leaves it by closing its window.
    ASSERT_TRUE(a.click(ListX + 0.85 * ListW, rowY(0) + RowH / 2));
    ASSERT_TRUE(b.until([](const Picture& p) { return inviteShows(p, 0) == 'R'; }));
    ASSERT_TRUE(b.click(ListX + 0.85 * ListW, rowY(0) + RowH / 2));
    park(b);
    ASSERT_TRUE(a.until(boardShownAtAll));
    ASSERT_TRUE(b.until(boardShownAtAll));
    ASSERT_TRUE(requestClose(b.window));
    expectCleanExit(b);
    // "Other player abandoned the match." over the empty board.
    ASSERT_TRUE(a.until(resultShown)) << "a was not told";
    const Picture abandoned = a.shot("abandoned.png");
    EXPECT_TRUE(boardShownAtAll(abandoned));
    EXPECT_EQ(boardShown(abandoned), EmptyBoard);
    ASSERT_TRUE(a.click(0.5, 0.9));
    park(a);
    ASSERT_TRUE(a.until([](const Picture& p) { return lobbyShown(p) && nameWidth(p, 0) == 0; })) << "b is still listed";
    ASSERT_TRUE(requestClose(a.window));
    expectCleanExit(a);
    EXPECT_TRUE(server.waitForLog("leave #1"));
}

TEST_F(LobbyEndToEnd, KeysTypedIntoTheNameBoxStayThereAndKeysPlayTheMatch) {
    LobbyServer server;
    Player a, b;
    ASSERT_NO_FATAL_FAILURE(startTwo(&server, &a, &b));
    ASSERT_TRUE(a.click(0.5, 0.38));
    ASSERT_TRUE(a.until(lobbyShown));
    ASSERT_TRUE(server.waitForLog("join #1"));
    ASSERT_TRUE(b.click(0.5, 0.38));
    ASSERT_TRUE(b.until(lobbyShown));
    ASSERT_TRUE(a.until([](const Picture& p) { return inviteShows(p, 0) == 'O'; }));

    // Keys that play the board, typed into the name box, are the name's.
    ASSERT_TRUE(a.click(0.125, 0.035));  // "Change Name"
    ASSERT_TRUE(focusWindow(a.window));
    for (const char* k : {"Left", "Down", "Right"}) ASSERT_TRUE(pressKey(k));
    ASSERT_TRUE(typeText("4 7"));
    ASSERT_TRUE(pressKey("Return"));
    ASSERT_TRUE(server.waitForLog("name #1: \"4 7\"")) << server.log();
    EXPECT_EQ(server.log().find("ignored from #1"), std::string::npos) << server.log();

    ASSERT_TRUE(a.click(ListX + 0.85 * ListW, rowY(0) + RowH / 2));
    park(a);
    ASSERT_TRUE(b.until([](const Picture& p) { return inviteShows(p, 0) == 'R'; }));
    ASSERT_TRUE(b.click(ListX + 0.85 * ListW, rowY(0) + RowH / 2));
    park(b);
    ASSERT_TRUE(a.until([](const Picture& p) { return boardShownAtAll(p) && boardShown(p) == EmptyBoard; }));
    ASSERT_TRUE(b.until([](const Picture& p) { return boardShownAtAll(p) && boardShown(p) == EmptyBoard; }));

    // Red (a) drops into the centre column with Down, Return and space; blue
    // (b) into column 0 with the digit 1. Column 6 is never selected: its
    // arrow tells whose turn it is.
    std::string board = EmptyBoard;
    int height[7] = {};
    auto keyMove = [&](Player& mover, Player& other, const char* key, int column, char colour) {
        ASSERT_TRUE(mover.until([&](const Picture& p) { return arrowVisible(p, 6); }))
            << mover.name << " never got the turn";
        ASSERT_TRUE(other.until([&](const Picture& p) { return !arrowVisible(p, 6); }));
        ASSERT_TRUE(pressKey(mover.window, key));
        board[height[column]++ * 8 + column] = colour;
        ASSERT_TRUE(bothShow(mover, other, board)) << "after " << key;
    };
    const char* const redKeys[] = {"Down", "Return", "space", "Down"};
    for (int i = 0; i < 4; i++) {
        ASSERT_NO_FATAL_FAILURE(keyMove(a, b, redKeys[i], 3, 'R'));
        if (i < 3) {
            ASSERT_NO_FATAL_FAILURE(keyMove(b, a, "1", 0, 'B'));
        }
    }
    ASSERT_TRUE(a.until(resultShown));
    ASSERT_TRUE(b.until(resultShown));
    ASSERT_TRUE(server.waitForLog("ends after 7 moves")) << server.log();

    // Return and space leave the result for the lobby.
    ASSERT_TRUE(pressKey(a.window, "Return"));
    ASSERT_TRUE(pressKey(b.window, "space"));
    for (Player* p : {&a, &b}) {
        ASSERT_TRUE(p->until([](const Picture& s) { return lobbyShown(s) && inviteShows(s, 0) == 'O'; }))
            << p->name << " is not back in the lobby";
    }
    ASSERT_TRUE(requestClose(b.window));
    expectCleanExit(b);
    ASSERT_TRUE(requestClose(a.window));
    expectCleanExit(a);
}

TEST_F(LobbyEndToEnd, CancelWhileConnectingAndTheFailureScreenReturnToTheMainMenu) {
    // No lobby behind the port: what the game sends there gets no answer.
    SilentUdpPort silent;
    ASSERT_TRUE(silent.open());
    Player p;
    ASSERT_NO_FATAL_FAILURE(start(&p, "alone", "127.0.0.1:" + std::to_string(silent.port), 0, false));

    ASSERT_TRUE(p.click(0.5, 0.38));
    park(p);
    ASSERT_TRUE(p.until([](const Picture& s) { return cancelShown(s) && !mainMenuShown(s); }))
        << "no connecting screen";
    EXPECT_FALSE(failureShown(p.shot("connecting.png")));
    ASSERT_TRUE(p.click(0.5, 0.675));  // "Cancel"
    park(p);
    ASSERT_TRUE(p.until(mainMenuShown)) << "Cancel did not return to the main menu";

    // Again, and this time wait for ENet to give up (about 30 seconds).
    ASSERT_TRUE(p.click(0.5, 0.38));
    park(p);
    ASSERT_TRUE(p.until(failureShown, 120)) << "no failure screen";
    p.shot("unable-to-connect.png");
    ASSERT_TRUE(p.click(0.5, 0.675));
    park(p);
    ASSERT_TRUE(p.until(mainMenuShown)) << "Cancel on the failure screen did not return to the main menu";
    ASSERT_TRUE(p.click(0.5, 0.785));  // "Exit"
    expectCleanExit(p);
}

}  // namespace
