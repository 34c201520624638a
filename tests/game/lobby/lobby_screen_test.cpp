// The online screen through real frames against a scripted lobby: a real
// ENet server in this test on loopback sends the messages, and the clicks
// and keys are real SDL events routed by the frame step.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/addons/scroll/scroll.h"
#include "engine/audio/mixer.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "engine/ui/typing_box.h"
#include "game/board/board_keys.h"
#include "game/board/board_view.h"
#include "game/board/sounds.h"
#include "game/lobby/lobby_connection.h"
#include "game/lobby/lobby_link.h"
#include "game/lobby/lobby_screen.h"
#include "game/lobby/online_match.h"
#include "game/lobby/player_list.h"
#include "game/platform/entry.h"
#include "rules/board.h"
#include "tests/game/board/sound_count.h"
#include "tests/game/board/winning_lines.h"
#include "tests/game/screen_fixture.h"
#include "tests/support/enet_peer.h"
#include "tests/support/input.h"

namespace {

using namespace lobbymsg;

std::string key(const Box* box) { return textureKey(box); }
uint8_t maskAlpha(const Box* box) { return qnAlpha(box->textureMask); }
PlayerEntry* entryAt(uint64_t i) { return qnListAt<PlayerEntry>(&Players, i); }

// The screen driven by the test: every turn also services the test's own
// ENet endpoints, so that neither side stalls while the other waits.
class LobbyScreenTest : public ScreenTest {
protected:
    static void SetUpTestSuite() {
        ScreenTest::SetUpTestSuite();
        static bool started = false;
        if (!started) scrInit();  // as the entry does; kept for the whole run
        started = true;
    }
    // Starts wait for the name's look-up, however slow the machine's
    // resolver: what follows a start is then the same on every machine.
    void SetUp() override {
        ScreenTest::SetUp();
        lobbyResolveWaitSeconds = 30;
    }
    void TearDown() override {
        if (running) leaveLobby();
        EXPECT_EQ(lobbyConnection.host, nullptr);
        EXPECT_EQ(Players.count, 0u);
        EXPECT_EQ(boardView.coins.count, 0u);
        lobbyHost = savedHost;
        lobbyResolveWaitSeconds = savedResolveWait;
        ScreenTest::TearDown();
    }

    void start(const std::string& host) {
        hostText = host;
        lobbyHost = hostText.c_str();
        startLobby();
        running = true;
    }
    void leave() {
        leaveLobby();
        running = false;
    }

    // Turns of the screen until pred holds. False when the screen ended
    // (ended is then set) or the bound ran out.
    template <class Pred>
    bool stepUntil(Pred pred, double timeoutSeconds = 20, useconds_t pause = 200) {
        const double deadline = secondsNow() + timeoutSeconds;
        while (!pred()) {
            if (!stepLobby()) {
                ended = true;
                return false;
            }
            NetEndpoint::pumpAll();
            if (secondsNow() > deadline) return pred();
            usleep(pause);
        }
        return true;
    }
    // One turn, which must not end the screen.
    void step() {
        ASSERT_TRUE(stepLobby());
        NetEndpoint::pumpAll();
    }

    const char* const savedHost = lobbyHost;
    const double savedResolveWait = lobbyResolveWaitSeconds;
    std::string hostText;
    bool running = false;
    bool ended = false;
};

// Connected to a lobby scripted by the test.
class LobbyTest : public LobbyScreenTest {
protected:
    void SetUp() override {
        LobbyScreenTest::SetUp();
        ASSERT_TRUE(server.listen());
        start("127.0.0.1:" + std::to_string(server.port()));
        ASSERT_TRUE(stepUntil([&] {
            if (!peer) peer = server.waitConnection(0);
            return peer && lobby.face == LobbyShown;
        })) << "the game never connected";
    }

    // Sends messages (hex) on a channel, then runs the screen until the game
    // has handled every one of them.
    void deliver(const std::vector<std::string>& messages, int channel = 0) {
        for (const std::string& m : messages) ASSERT_TRUE(server.send(peer, fromHex(m), channel)) << m;
        ASSERT_TRUE(stepUntil([&] { return TestServer::acknowledged(peer); })) << "not handled in time";
    }
    void deliverBytes(const Bytes& bytes, int channel = 0) {
        ASSERT_TRUE(server.send(peer, bytes, channel));
        ASSERT_TRUE(stepUntil([&] { return TestServer::acknowledged(peer); }));
    }
    // Everything the game has sent so far, in order. A message from the
    // test, once acknowledged, comes after whatever the game sent before it.
    std::vector<std::string> sentByGame() {
        deliver({L(0xdeadbeef)});  // names nobody: ignored
        std::vector<std::string> sent;
        while (std::optional<NetEvent> e = server.next(0)) {
            EXPECT_EQ(e->channel, 0);
            EXPECT_TRUE(e->flags & ENET_PACKET_FLAG_RELIABLE);
            sent.push_back(hexBytes(e->bytes));
        }
        return sent;
    }
    // A click on a box in the next frame.
    void click(const Box* box) {
        pushClickOnBox(box);
        step();
    }

    // What the player list and the match show, for comparing before and
    // after messages that must change nothing.
    static std::string shown() {
        std::string s;
        for (uint64_t i = 0; i < Players.count; i++) {
            const PlayerEntry* e = entryAt(i);
            s += std::to_string(e->id) + " '" + e->name + "' " + key(e->nameBox) + (e->busy ? " busy" : " free") +
                 (e->nameBox->visible ? " shown" : " hidden") + " alpha " + std::to_string(maskAlpha(e->nameBox)) +
                 " [" + key(e->inviteBox) + (e->inviteBox->visible ? " shown" : " hidden") + "]\n";
        }
        s += std::string("inMatch ") + (lobby.inMatch ? "1" : "0") + " blue " + (onlineMatch.playingBlue ? "1" : "0") +
             " coins " + std::to_string(boardView.coins.count) + " result " +
             (onlineMatch.resultBox->visible ? "1 " : "0 ") + key(onlineMatch.resultBox) + " banner " +
             (onlineMatch.matchBanner->visible ? "1" : "0") + " arrows " + (anyArrowVisible() ? "1" : "0") + " back " +
             (lobby.backButton->visible ? "1" : "0");
        return s;
    }

    void expectLobbyShown(bool visible) {
        EXPECT_EQ(lobby.backButton->visible, visible);
        EXPECT_EQ(lobby.changeNameButton->visible, visible);
        EXPECT_EQ(lobby.nameLabel->visible, visible);
        EXPECT_EQ(lobby.headerLine->visible, visible);
        EXPECT_EQ(lobby.playersArea->visible, visible);
        for (uint64_t i = 0; i < Players.count; i++) {
            EXPECT_EQ(entryAt(i)->rowBox->visible, visible);
            EXPECT_EQ(entryAt(i)->nameBox->visible, visible);
        }
    }

    // Joins a player named name, then starts a match against it.
    void startMatch(bool blue, PlayerId opponent = 2, const std::string& name = "Bob") {
        deliver({J(opponent), N(opponent, name), Start(blue, opponent)});
        ASSERT_TRUE(lobby.inMatch);
    }

    TestServer server;
    ENetPeer* peer = nullptr;
};

TEST_F(LobbyTest, TheLobbyIsBuiltAroundAnEmptyListAndTheClientSendsNothingByItself) {
    EXPECT_EQ(lobbyConnection.state, LinkConnected);
    // The connecting screen is gone.
    EXPECT_EQ(lobby.spinner, nullptr);
    EXPECT_EQ(lobby.statusText, nullptr);

    const Box* area = lobby.playersArea;
    EXPECT_DOUBLE_EQ(area->x, 0.25);
    EXPECT_DOUBLE_EQ(area->y, 0.0625);
    EXPECT_DOUBLE_EQ(area->w, 0.75);
    EXPECT_DOUBLE_EQ(area->h, 0.9375);
    EXPECT_EQ(area->z, 50);
    EXPECT_EQ(area->fillColour, 0x601f1f1fu);
    EXPECT_EQ(lobby.scroll->area, area);
    EXPECT_EQ(lobby.scroll->rows, 20u);
    EXPECT_DOUBLE_EQ(lobby.scroll->barWidth, 0.02);

    const Box* label = lobby.nameLabel;
    EXPECT_EQ(key(label), "(using default name)");
    EXPECT_DOUBLE_EQ(label->x, 0.25);
    EXPECT_DOUBLE_EQ(label->y, 0);
    EXPECT_DOUBLE_EQ(label->w, 0.75);
    EXPECT_DOUBLE_EQ(label->h, 0.0625);
    EXPECT_EQ(label->fillColour, 0x601f1f1fu);
    EXPECT_DOUBLE_EQ(lobby.headerLine->y, 0.0625);
    EXPECT_DOUBLE_EQ(lobby.headerLine->h, 0);
    EXPECT_EQ(lobby.headerLine->borderColour, 0xff2f2f2fu);

    EXPECT_EQ(key(lobby.backButton), "Back to Main Menu");
    EXPECT_EQ(key(lobby.changeNameButton), "Change Name");
    EXPECT_FALSE(lobby.nameTyping->box->visible);
    EXPECT_EQ(lobby.nameTyping->onCommit, commitName);
    EXPECT_NE(qnActiveTypingBox, lobby.nameTyping);

    // The match's boxes are there, out of sight.
    EXPECT_FALSE(onlineMatch.resultBox->visible);
    EXPECT_EQ(onlineMatch.resultBox->z, 29);
    EXPECT_FALSE(onlineMatch.matchBanner->visible);
    EXPECT_FALSE(anyArrowVisible());
    for (Box* arrow : boardView.columnArrows) EXPECT_EQ(arrow->onLeftClick, sendDrop);
    EXPECT_FALSE(lobby.inMatch);
    EXPECT_EQ(Players.count, 0u);

    EXPECT_TRUE(sentByGame().empty());
}

TEST_F(LobbyTest, PlayersJoinAreNamedInPlaceAndLeave) {
    deliver({J(7), J(8)});
    ASSERT_EQ(Players.count, 2u);
    for (uint64_t i = 0; i < 2; i++) {
        const PlayerEntry* e = entryAt(i);
        EXPECT_EQ(e->id, 7 + i);
        EXPECT_EQ(key(e->nameBox), "User #" + std::to_string(7 + i));
        EXPECT_EQ(key(e->inviteBox), "Invite?");
        EXPECT_EQ(e->inviteBox->textureMask, 0xff007f7fu);
        EXPECT_TRUE(e->inviteBox->visible);
        EXPECT_FALSE(e->busy);
        // The name takes the left of its row, the button the right.
        const Box* row = e->rowBox;
        EXPECT_DOUBLE_EQ(e->nameBox->x, row->x);
        EXPECT_DOUBLE_EQ(e->nameBox->y, row->y);
        EXPECT_DOUBLE_EQ(e->nameBox->w, 0.7 * row->w);
        EXPECT_DOUBLE_EQ(e->inviteBox->x, row->x + 0.71 * row->w);
        EXPECT_DOUBLE_EQ(e->inviteBox->y, row->y + 0.1 * row->h);
        EXPECT_EQ(e->nameBox->z, 40);
        EXPECT_EQ(e->inviteBox->z, 40);
    }
    EXPECT_DOUBLE_EQ(entryAt(1)->rowBox->y, entryAt(0)->rowBox->y + 0.9375 / 20);

    deliver({N(7, "Ada")});
    EXPECT_EQ(std::string(entryAt(0)->name), "Ada");
    EXPECT_EQ(key(entryAt(0)->nameBox), "Ada");
    // A name message of 5 bytes gives the default name back.
    deliver({N(8, "Bo"), N(8)});
    EXPECT_EQ(std::string(entryAt(1)->name), "User #8");
    EXPECT_EQ(key(entryAt(1)->nameBox), "User #8");
    // Names are shown as they came, up to a zero byte; the id is read
    // little-endian.
    deliverBytes({MsgPlayerName, 7, 0, 0, 0, 'Z', 'o', 0xeb, 0, 'x'});
    EXPECT_EQ(std::string(entryAt(0)->name), "Zo\xeb");

    // A second announcement of an id makes a second row; messages about the
    // id then go to the first.
    deliver({J(7), N(7, "First")});
    ASSERT_EQ(Players.count, 3u);
    EXPECT_EQ(std::string(entryAt(0)->name), "First");
    EXPECT_EQ(std::string(entryAt(2)->name), "User #7");

    deliver({L(7), L(99)});
    ASSERT_EQ(Players.count, 2u);
    EXPECT_EQ(entryAt(0)->id, 8u);
    EXPECT_EQ(entryAt(1)->id, 7u);
    EXPECT_EQ(std::string(entryAt(1)->name), "User #7");
    // The rows close up.
    EXPECT_DOUBLE_EQ(entryAt(0)->rowBox->y, 0.0625);
    EXPECT_DOUBLE_EQ(entryAt(1)->nameBox->y, entryAt(1)->rowBox->y);
}

TEST_F(LobbyTest, ABusyPlayerIsDimmedWithNoInvitationUntilFreeAgain) {
    deliver({J(3), S(3, true)});
    const PlayerEntry* e = entryAt(0);
    EXPECT_TRUE(e->busy);
    EXPECT_EQ(maskAlpha(e->nameBox), 127);
    EXPECT_TRUE(e->nameBox->visible);
    EXPECT_FALSE(e->inviteBox->visible);

    deliver({S(3, false)});
    EXPECT_FALSE(e->busy);
    EXPECT_EQ(maskAlpha(e->nameBox), 255);
    EXPECT_TRUE(e->inviteBox->visible);
    EXPECT_EQ(key(e->inviteBox), "Invite?");

    // A status puts a sent invitation back to "Invite?".
    click(e->inviteBox);
    ASSERT_EQ(key(e->inviteBox), "Invite Sent");
    deliver({S(3, false)});
    EXPECT_EQ(key(e->inviteBox), "Invite?");
    EXPECT_TRUE(e->inviteBox->hoverable);
    EXPECT_EQ(sentByGame(), std::vector<std::string>{"01 03 00 00 00"});
}

TEST_F(LobbyTest, InvitingSendsOneInviteAndTheSentButtonTakesNoMoreClicks) {
    deliver({J(5), J(0x01020304)});
    Box* invite = entryAt(1)->inviteBox;
    click(invite);
    EXPECT_EQ(key(invite), "Invite Sent");
    EXPECT_EQ(invite->textureMask, 0xff7f3f00u);
    EXPECT_FALSE(invite->hoverable);
    EXPECT_EQ(invite->onLeftClick, nullptr);
    click(invite);
    click(invite);
    EXPECT_EQ(sentByGame(), std::vector<std::string>{"01 04 03 02 01"});
    // The other row's button is untouched.
    EXPECT_EQ(key(entryAt(0)->inviteBox), "Invite?");
}

TEST_F(LobbyTest, AReceivedInvitationIsAcceptedWithAClick) {
    deliver({J(6), J(9), I(9), I(77)});
    Box* received = entryAt(1)->inviteBox;
    EXPECT_EQ(key(received), "Invite Received");
    EXPECT_EQ(received->textureMask, 0xff007f00u);
    EXPECT_EQ(received->hoverTextureMask, 0xff00ff00u);
    EXPECT_EQ(received->hoverFillColour, 0xff003f00u);
    EXPECT_EQ(received->hoverBorderColour, 0xff00bf00u);
    EXPECT_EQ(key(entryAt(0)->inviteBox), "Invite?");
    click(received);
    EXPECT_EQ(sentByGame(), std::vector<std::string>{"02 09 00 00 00"});

    // After "Invite Sent" a received invitation still takes the click, but
    // does not light up under the pointer.
    Box* sent = entryAt(0)->inviteBox;
    click(sent);
    deliver({I(6)});
    EXPECT_EQ(key(sent), "Invite Received");
    EXPECT_FALSE(sent->hoverable);
    click(sent);
    EXPECT_EQ(sentByGame(), (std::vector<std::string>{"01 06 00 00 00", "02 06 00 00 00"}));
}

TEST_F(LobbyTest, ShortEmptyAndUnknownMessagesChangeNothingOnAnyChannel) {
    deliver({J(1), J(2), N(2, "Bob"), S(2, true)});
    const std::string before = shown();
    const std::vector<Bytes> junk = {
        {},
        {MsgPlayerName, 1, 0, 0},
        {MsgInviteReceived, 1, 0, 0},
        {MsgPlayerJoined, 3, 0, 0},
        {MsgPlayerLeft, 1, 0, 0},
        {MsgPlayerStatus, 2, 0, 0, 0},
        {MsgMatchEnd},
        {MsgTurn},
        {MsgCoinPlaced, 3, 0},
        {MsgMatchStart, 1, 2, 0, 0},
        {2, 1, 0, 0, 0, 0},
        {3, 1, 0, 0, 0},
        {7, 1, 0, 0, 0, 1},
        {99, 1},
        {104, 1, 2, 0, 0, 0},
        {255, 255, 255, 255, 255, 255, 255},
    };
    int channel = 0;
    for (const Bytes& m : junk) {
        SCOPED_TRACE(hexBytes(m));
        deliverBytes(m, channel);
        EXPECT_EQ(shown(), before);
        channel = (channel + 1) % 4;
    }
    EXPECT_EQ(Players.count, 2u);
}

TEST_F(LobbyTest, MessagesOnEveryChannelAreHandled) {
    deliver({J(4)}, 1);
    deliver({N(4, "Cy")}, 3);
    deliver({S(4, true)}, 2);
    ASSERT_EQ(Players.count, 1u);
    EXPECT_EQ(std::string(entryAt(0)->name), "Cy");
    EXPECT_TRUE(entryAt(0)->busy);
    deliver({Start(true, 4)}, 3);
    EXPECT_TRUE(lobby.inMatch);
    deliver({Turn(true)}, 2);
    EXPECT_TRUE(anyArrowVisible());
    deliver({Coin(6, 0, true)}, 1);
    EXPECT_EQ(boardView.coins.count, 1u);
    deliver({End(7)}, 3);
    EXPECT_TRUE(onlineMatch.resultBox->visible);
    EXPECT_EQ(key(onlineMatch.resultBox), "Blue wins!");
    deliver({L(4)}, 3);
    EXPECT_EQ(Players.count, 0u);
}

TEST_F(LobbyTest, ConfirmingANameSendsTheTypedBytesAndAnEmptyOneAsksForTheDefault) {
    click(lobby.changeNameButton);
    EXPECT_TRUE(lobby.nameTyping->box->visible);
    EXPECT_EQ(qnActiveTypingBox, lobby.nameTyping);
    pushText("Ada ");
    pushText("Lovel\xc3\xa6");
    pushKeyStroke(SDLK_RETURN);
    step();
    EXPECT_EQ(std::string(lobby.chosenName), "Ada Lovel\xc3\xa6");
    EXPECT_EQ(key(lobby.nameLabel), "Ada Lovel\xc3\xa6");
    EXPECT_FALSE(lobby.nameTyping->box->visible);
    EXPECT_EQ(qnActiveTypingBox, nullptr);

    // Typing starts from an empty text; an empty name is 1 byte.
    click(lobby.changeNameButton);
    EXPECT_EQ(lobby.nameTyping->text, nullptr);
    pushKeyStroke(SDLK_KP_ENTER);
    step();
    EXPECT_EQ(lobby.chosenName, nullptr);
    EXPECT_EQ(key(lobby.nameLabel), "(using default name)");

    // A click elsewhere ends the typing without sending anything; the box
    // stays with its text.
    click(lobby.changeNameButton);
    pushText("Zed");
    pushClick(0.1, 0.8);
    step();
    EXPECT_EQ(qnActiveTypingBox, nullptr);
    EXPECT_TRUE(lobby.nameTyping->box->visible);
    EXPECT_EQ(std::string(lobby.nameTyping->text), "Zed");
    EXPECT_EQ(key(lobby.nameLabel), "(using default name)");

    EXPECT_EQ(sentByGame(), (std::vector<std::string>{"00 41 64 61 20 4c 6f 76 65 6c c3 a6", "00"}));
}

TEST_F(LobbyTest, MoreThanTwentyPlayersScrollAndHiddenRowsHideTheirNamesAndButtons) {
    std::vector<std::string> joins;
    for (PlayerId id = 1; id <= 25; id++) joins.push_back(J(id));
    deliver(joins);
    ASSERT_EQ(Players.count, 25u);
    auto expectWindow = [](uint64_t first) {
        for (uint64_t i = 0; i < Players.count; i++) {
            const PlayerEntry* e = entryAt(i);
            const bool inView = i >= first && i < first + 20;
            EXPECT_EQ(e->rowBox->visible, inView) << i;
            EXPECT_EQ(e->nameBox->visible, inView) << i;
            EXPECT_EQ(e->inviteBox->visible, inView) << i;
            if (inView) {
                EXPECT_DOUBLE_EQ(e->nameBox->y, e->rowBox->y) << i;
            }
        }
    };
    EXPECT_EQ(lobby.scroll->first, 0u);
    EXPECT_TRUE(lobby.scroll->downArrow->visible);
    expectWindow(0);

    // A status for a row out of view leaves its button hidden.
    deliver({S(23, true), S(23, false)});
    expectWindow(0);

    for (int i = 0; i < 3; i++) click(lobby.scroll->downArrow);
    EXPECT_EQ(lobby.scroll->first, 3u);
    expectWindow(3);
    // The wheel over the list scrolls it too.
    ASSERT_TRUE(movePointer(0.6, 0.5));
    pushWheel(-1);
    pushWheel(-1);
    step();
    EXPECT_EQ(lobby.scroll->first, 5u);
    expectWindow(5);

    // Players leaving bring the list back within 20 rows.
    deliver({L(1), L(2), L(3), L(4), L(5)});
    EXPECT_EQ(lobby.scroll->first, 0u);
    expectWindow(0);
    EXPECT_FALSE(lobby.scroll->downArrow->visible);
}

TEST_F(LobbyTest, AMatchAnnouncesTheColoursAndPlaysWhatTheServerReports) {
    deliver({J(1)});
    startMatch(true);
    EXPECT_TRUE(onlineMatch.playingBlue);
    Box* banner = onlineMatch.matchBanner;
    EXPECT_TRUE(banner->visible);
    EXPECT_EQ(key(banner), "You are BLUE, playing against Bob.");
    EXPECT_EQ(banner->fillColour, 0xffff0000u);
    EXPECT_EQ(maskAlpha(banner), 255);
    EXPECT_EQ(banner->onLeftClick, nullptr);
    expectLobbyShown(false);
    for (uint64_t i = 0; i < Players.count; i++) EXPECT_FALSE(entryAt(i)->inviteBox->visible);
    // The arrows wait for the turn, and show this client's coin.
    EXPECT_FALSE(anyArrowVisible());
    for (Box* arrow : boardView.columnArrows) EXPECT_EQ(arrow->hoverTexture, qnLoadImage("rd/coin_blue.png"));

    deliver({Turn(false)});
    EXPECT_FALSE(anyArrowVisible());
    deliver({Turn(true)});
    for (Box* arrow : boardView.columnArrows) EXPECT_TRUE(arrow->visible);

    // Each click sends the column, even before the server answers.
    click(boardView.columnArrows[3]);
    click(boardView.columnArrows[3]);
    click(boardView.columnArrows[6]);
    EXPECT_EQ(sentByGame(), (std::vector<std::string>{"66 03", "66 03", "66 06"}));
    for (Box* arrow : boardView.columnArrows) EXPECT_TRUE(arrow->visible);
    EXPECT_EQ(boardView.coins.count, 0u);

    // A reported coin falls from the arrows to its row: row 0 at the bottom.
    deliver({Coin(3, 0, true), Turn(false)});
    EXPECT_FALSE(anyArrowVisible());
    ASSERT_EQ(boardView.coins.count, 1u);
    Box* first = qnListAt<Box>(&boardView.coins, 0);
    EXPECT_EQ(first->texture, qnLoadImage("rd/coin_blue.png"));
    EXPECT_DOUBLE_EQ(first->x, 0.45);
    EXPECT_EQ(first->z, 128);
    EXPECT_TRUE(first->keepAspect);
    EXPECT_EQ(boardView.fallTarget, 0.7);
    ASSERT_TRUE(stepUntil([] { return boardView.fallingCoin == nullptr; }));
    EXPECT_DOUBLE_EQ(first->y, 0.7);

    // A coin reported while another falls: the earlier one rests in its
    // cell at once and the new one falls.
    deliver({Coin(0, 5, false), Coin(1, 1, false)});
    ASSERT_EQ(boardView.coins.count, 3u);
    Box* top = qnListAt<Box>(&boardView.coins, 1);
    Box* second = qnListAt<Box>(&boardView.coins, 2);
    EXPECT_EQ(top->texture, qnLoadImage("rd/coin_red.png"));
    EXPECT_DOUBLE_EQ(top->y, 0.2);
    EXPECT_EQ(boardView.fallingCoin, second);
    ASSERT_TRUE(stepUntil([] { return boardView.fallingCoin == nullptr; }));
    EXPECT_DOUBLE_EQ(second->y, 0.6);

    deliver({End(3)});
    EXPECT_TRUE(onlineMatch.resultBox->visible);
    EXPECT_EQ(key(onlineMatch.resultBox), "Stalemate - nobody wins.");
    EXPECT_EQ(onlineMatch.resultBox->fillColour, 0x5d5d5d5du);
    EXPECT_FALSE(anyArrowVisible());
    EXPECT_TRUE(lobby.inMatch);
    expectLobbyShown(false);

    // A click anywhere empties the board and brings the lobby back.
    pushClick(0.9, 0.9);
    step();
    EXPECT_FALSE(onlineMatch.resultBox->visible);
    EXPECT_EQ(boardView.coins.count, 0u);
    EXPECT_EQ(boardView.fallingCoin, nullptr);
    EXPECT_FALSE(lobby.inMatch);
    EXPECT_FALSE(onlineMatch.matchBanner->visible);
    EXPECT_FALSE(anyArrowVisible());
    expectLobbyShown(true);
    EXPECT_TRUE(entryAt(0)->inviteBox->visible);
    // The players' states came from the server; nothing was sent meanwhile.
    EXPECT_TRUE(sentByGame().empty());
}

// The coins a server reports for the columns played (digits), red first.
std::vector<std::string> coinsOf(const std::string& columns) {
    Board board{};
    std::vector<std::string> coins;
    for (size_t i = 0; i < columns.size(); i++) {
        const bool blue = i % 2;
        const int column = columns[i] - '0';
        coins.push_back(Coin(column, dropIntoColumn(&board, column, blue ? CellBlue : CellRed), blue));
    }
    return coins;
}

const std::string NoMarks = "......./......./......./......./......./.......";

TEST_F(LobbyTest, AWinMarksTheWinnersLineOnceItsCoinLandsUntilTheLobbyComesBack) {
    deliver({J(2), N(2, "Bob")});
    for (const WinningLine& w : WinningLines) {
        SCOPED_TRACE(w.name);
        deliver({Start(w.blueWins, 2)});
        ASSERT_TRUE(lobby.inMatch);
        deliver(coinsOf(w.moves));
        EXPECT_EQ(marksShown(), NoMarks);
        deliver({End(w.blueWins ? 2 : 1)});
        // The last coin may still fall: its line waits for it.
        if (boardView.fallingCoin) {
            EXPECT_EQ(marksShown(), NoMarks);
        }
        ASSERT_TRUE(stepUntil([] { return boardView.fallingCoin == nullptr; }));
        EXPECT_EQ(marksShown(), w.marked);
        EXPECT_TRUE(onlineMatch.resultBox->visible);
        EXPECT_EQ(key(onlineMatch.resultBox), w.blueWins ? "Blue wins!" : "Red wins!");

        // The result's click: back to the lobby, the marks gone with the coins.
        pushClick(0.9, 0.9);
        step();
        EXPECT_FALSE(lobby.inMatch);
        EXPECT_EQ(boardView.coins.count, 0u);
        EXPECT_EQ(marksShown(), NoMarks);
    }
}

// Only a win reported through the last coin, of the winner's colour, is
// marked; each match starts from an empty board of its own.
TEST_F(LobbyTest, OnlyTheWinnersLineThroughTheLastCoinIsMarked) {
    const std::string column = "X....../X....../X....../X....../......./.......";
    const struct {
        const char* what;
        std::vector<std::string> coins;
        uint8_t code;
        std::string marked;
    } cases[] = {
        {"red wins", coinsOf("0101010"), 1, column},
        {"a code past the others reads as blue's win", coinsOf("01010121"), 7,
         ".X...../.X...../.X...../.X...../......./......."},
        {"a stalemate", coinsOf("0101010"), 3, NoMarks},
        {"an abandoned match", coinsOf("0101010"), 0, NoMarks},
        {"the other colour said to win", coinsOf("0101010"), 2, NoMarks},
        {"no four", coinsOf("010101"), 1, NoMarks},
        {"no coin at all", {}, 1, NoMarks},
        {"a coin off the board after the line",
         [] {
             std::vector<std::string> coins = coinsOf("0101010");
             coins.push_back(Coin(9, 0, true));
             return coins;
         }(),
         1, column},
    };
    deliver({J(2), N(2, "Bob")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        deliver({Start(false, 2)});
        if (!c.coins.empty()) deliver(c.coins);
        deliver({End(c.code)});
        ASSERT_TRUE(stepUntil([] { return boardView.fallingCoin == nullptr; }));
        EXPECT_EQ(marksShown(), c.marked);
        returnToLobby(onlineMatch.resultBox);
        EXPECT_EQ(marksShown(), NoMarks);
    }

    // A match started before the last result was clicked away starts from
    // an empty board: red's three of the first match and its fourth coin
    // in the second make no line.
    deliver({Start(false, 2)});
    deliver(coinsOf("010101"));
    deliver({Start(false, 2), Coin(0, 3, false), End(1)});
    ASSERT_TRUE(stepUntil([] { return boardView.fallingCoin == nullptr; }));
    EXPECT_EQ(marksShown(), NoMarks);
}

TEST_F(LobbyTest, TheBannerShowsForTwoSecondsThenFadesInOne) {
    startMatch(false, 12, "Eve");
    Box* banner = onlineMatch.matchBanner;
    EXPECT_EQ(key(banner), "You are RED, playing against Eve.");
    EXPECT_EQ(banner->fillColour, 0xff0000ffu);
    bool sawFading = false;
    ASSERT_TRUE(stepUntil(
        [&] {
            const double t = onlineMatch.bannerTime;
            EXPECT_EQ(qnAlpha(banner->fillColour), maskAlpha(banner)) << t;
            if (t < 2) {
                EXPECT_TRUE(banner->visible) << t;
                EXPECT_EQ(maskAlpha(banner), 255) << t;
            } else if (t < 3) {
                EXPECT_TRUE(banner->visible) << t;
                EXPECT_EQ(maskAlpha(banner), qnFractionToByte(3 - t)) << t;
                sawFading = true;
            } else {
                EXPECT_FALSE(banner->visible) << t;
            }
            return t >= 3;
        },
        30, 2000));
    EXPECT_TRUE(sawFading);
    // The board stays.
    EXPECT_TRUE(lobby.inMatch);
    EXPECT_FALSE(lobby.backButton->visible);
}

TEST_F(LobbyTest, AMatchStartForAnUnknownOpponentOnlyRecordsTheColour) {
    deliver({J(1)});
    for (uint8_t colour : {0, 255, 0, 1}) {
        deliverBytes({MsgMatchStart, colour, 99, 0, 0, 0});
        EXPECT_EQ(onlineMatch.playingBlue, colour != 0);
        EXPECT_FALSE(lobby.inMatch);
        EXPECT_FALSE(onlineMatch.matchBanner->visible);
        expectLobbyShown(true);
    }
    // With no match on the screen, match messages show nothing.
    const std::string before = shown();
    deliver({Turn(true), Coin(2, 0, true), End(1)});
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(boardView.coins.count, 0u);
    EXPECT_FALSE(onlineMatch.resultBox->visible);
}

TEST_F(LobbyTest, EveryResultCodeShowsItsText) {
    const std::pair<uint8_t, const char*> results[] = {
        {0, "Other player abandoned the match."}, {1, "Red wins!"},  {2, "Blue wins!"},
        {3, "Stalemate - nobody wins."},          {7, "Blue wins!"}, {255, "Blue wins!"},
    };
    deliver({J(2), N(2, "Bob")});
    for (const auto& [code, text] : results) {
        SCOPED_TRACE(code);
        deliver({Start(false, 2), Turn(false), End(code)});
        EXPECT_EQ(key(onlineMatch.resultBox), text);
        EXPECT_FALSE(anyArrowVisible());
        returnToLobby(onlineMatch.resultBox);
        expectLobbyShown(true);
    }
}

TEST_F(LobbyTest, BackToMainMenuTellsTheServerAndALaterVisitStartsAfresh) {
    deliver({J(1), J(2)});
    click(lobby.changeNameButton);
    pushText("Zed");
    pushKeyStroke(SDLK_RETURN);
    step();
    ASSERT_EQ(key(lobby.nameLabel), "Zed");
    EXPECT_EQ(sentByGame(), std::vector<std::string>{"00 5a 65 64"});

    pushClickOnBox(lobby.backButton);
    EXPECT_FALSE(stepLobby());
    leave();
    EXPECT_EQ(qnBoxes.count, 0u);
    EXPECT_EQ(Players.count, 0u);
    EXPECT_EQ(lobbyLink.lobbyPeer, nullptr);
    EXPECT_EQ(qnTypingBoxes.count, 0u);
    EXPECT_EQ(scrScrolls.count, 0u);
    EXPECT_TRUE(server.waitDisconnect(peer));

    // A second visit: an empty list and the default name.
    peer = nullptr;
    start(hostText);
    ASSERT_TRUE(stepUntil([&] {
        if (!peer) peer = server.waitConnection(0);
        return peer && lobby.face == LobbyShown;
    }));
    EXPECT_EQ(Players.count, 0u);
    EXPECT_EQ(lobby.chosenName, nullptr);
    EXPECT_EQ(key(lobby.nameLabel), "(using default name)");
}

TEST_F(LobbyTest, TheServerLeavingDuringAMatchEndsTheScreenWithNothingSent) {
    startMatch(true);
    deliver({Turn(true), Coin(0, 0, true)});
    enet_peer_disconnect(peer, 0);
    EXPECT_FALSE(stepUntil([] { return false; }, 20));
    ASSERT_TRUE(ended);
    EXPECT_EQ(lobbyConnection.state, LinkClosed);
    leave();
    EXPECT_EQ(qnBoxes.count, 0u);
}

TEST_F(LobbyTest, QuitLeavesTheLobbyAndTellsTheServer) {
    deliver({J(1)});
    pushQuit();
    step();
    EXPECT_TRUE(qnQuitRequested());
    EXPECT_FALSE(stepLobby());
    leave();
    EXPECT_TRUE(server.waitDisconnect(peer));
}

// The connecting and failure screens.
// The keys in an online match: the same as in the local match, on this
// client's turn only, and never the name box's keys.
class LobbyKeysTest : public LobbyTest {
protected:
    void SetUp() override {
        startBoardKeys();
        ASSERT_NO_FATAL_FAILURE(LobbyTest::SetUp());
        ASSERT_TRUE(movePointer(0.1, 0.5));  // on nothing, and still
    }
    void TearDown() override {
        LobbyTest::TearDown();
        stopBoardKeys();
    }
    void press(SDL_Keycode symbol) {
        pushKeyStroke(symbol);
        step();
    }
};

TEST_F(LobbyKeysTest, KeysSendTheColumnOnThisClientsTurnOnlyAndReturnLeavesTheResult) {
    deliver({J(2), N(2, "Bob")});
    startMatch(false);
    // Not this client's turn yet: no key sends anything.
    for (SDL_Keycode k : {SDLK_DOWN, SDLK_RETURN, SDLK_5, SDLK_RIGHT}) press(k);
    deliver({Turn(true)});
    for (SDL_Keycode k : {SDLK_DOWN, SDLK_SPACE, SDLK_1}) press(k);
    EXPECT_TRUE(sentByGame().empty());
    EXPECT_EQ(boardKeys.selected, CentreColumn);

    deliver({Turn(false)});
    press(SDLK_RIGHT);
    press(SDLK_DOWN);
    press(SDLK_1);
    press(SDLK_RETURN);
    EXPECT_EQ(sentByGame(), (std::vector<std::string>{"66 04", "66 00", "66 00"}));

    // Online there is neither undo nor hint, and over the result only
    // Return and Space act: back to the lobby.
    deliver({Coin(0, 0, false), Turn(true), End(1)});
    for (SDL_Keycode k : {SDLK_BACKSPACE, SDLK_h, SDLK_DOWN, SDLK_3}) press(k);
    EXPECT_TRUE(onlineMatch.resultBox->visible);
    EXPECT_EQ(boardView.coins.count, 1u);
    press(SDLK_SPACE);
    EXPECT_FALSE(lobby.inMatch);
    expectLobbyShown(true);
    EXPECT_TRUE(sentByGame().empty());
}

TEST_F(LobbyKeysTest, KeysTypedIntoTheNameBoxNeverReachTheBoard) {
    deliver({J(2), N(2, "Bob")});
    click(lobby.changeNameButton);
    ASSERT_EQ(qnActiveTypingBox, lobby.nameTyping);
    const struct {
        SDL_Keycode key;
        const char* text;
    } typed[] = {{SDLK_LEFT, nullptr}, {SDLK_4, "4"},         {SDLK_DOWN, nullptr},      {SDLK_SPACE, " "},
                 {SDLK_7, "7"},        {SDLK_RIGHT, nullptr}, {SDLK_BACKSPACE, nullptr}, {SDLK_KP_2, "2"}};
    for (const auto& t : typed) {
        pushKeyStroke(t.key);
        if (t.text) pushText(t.text);
    }
    step();
    press(SDLK_RETURN);
    EXPECT_EQ(sentByGame(), (std::vector<std::string>{"00 34 20 32"}));  // "4 2"
    EXPECT_EQ(boardKeys.selected, CentreColumn);

    // The match that follows starts from the centre column.
    startMatch(false);
    deliver({Turn(false)});
    press(SDLK_DOWN);
    EXPECT_EQ(sentByGame(), (std::vector<std::string>{"66 03"}));
}

// The online screen's sounds, with a real (silent) audio device open.
class LobbySoundsTest : public LobbyTest {
protected:
    static void SetUpTestSuite() {
        LobbyTest::SetUpTestSuite();
        useSilentAudioDevice();
    }
    void SetUp() override {
        startGameSounds();
        ASSERT_NO_FATAL_FAILURE(LobbyTest::SetUp());
        pauseSoundCollection();
    }
    void TearDown() override {
        resumeSoundCollection();
        LobbyTest::TearDown();
        stopGameSounds();
        qnCloseAudio();
    }
};

TEST_F(LobbySoundsTest, AnInvitationAMatchStartAndEachResultHaveTheirSound) {
    deliver({J(2), N(2, "Bob")});
    const int invites = soundsPlayed(SoundInvite);
    deliver({I(2), I(99)});  // 99 is nobody: no sound
    EXPECT_EQ(soundsPlayed(SoundInvite), invites + 1);

    const int starts = soundsPlayed(SoundMatchStart);
    deliver({Start(false, 99)});  // nobody: no match, no sound
    deliver({Start(false, 2)});
    EXPECT_EQ(soundsPlayed(SoundMatchStart), starts + 1);
    returnToLobby(onlineMatch.resultBox);

    // The result as this client sees it; an abandoned match has no sound.
    const struct {
        bool blue;
        uint8_t code;
        SoundFile sound;
    } results[] = {{false, 1, SoundWin}, {false, 2, SoundLoss}, {true, 2, SoundWin},       {true, 1, SoundLoss},
                   {true, 7, SoundWin},  {false, 3, SoundDraw}, {false, 0, SoundFileCount}};
    for (const auto& r : results) {
        SCOPED_TRACE(r.code);
        int before[SoundFileCount];
        for (int f = 0; f < SoundFileCount; f++) before[f] = soundsPlayed(static_cast<SoundFile>(f));
        deliver({Start(r.blue, 2), Turn(false), End(r.code)});
        for (int f = SoundWin; f <= SoundDraw; f++)
            EXPECT_EQ(soundsPlayed(static_cast<SoundFile>(f)), before[f] + (f == r.sound)) << SoundFileNames[f];
        returnToLobby(onlineMatch.resultBox);
    }

    // The result that comes with the last coin waits for its knock.
    const int wins = soundsPlayed(SoundWin), knocks = soundsPlayed(SoundLand1);
    deliver({Start(false, 2), Coin(0, 0, false), End(1)});
    if (boardView.fallingCoin) {
        EXPECT_EQ(soundsPlayed(SoundWin), wins);
    }
    ASSERT_TRUE(stepUntil([] { return boardView.fallingCoin == nullptr; }));
    EXPECT_EQ(soundsPlayed(SoundLand1), knocks + 1);
    EXPECT_EQ(soundsPlayed(SoundWin), wins + 1);
}

class ConnectingTest : public LobbyScreenTest {};

TEST_F(ConnectingTest, TheSpinnerTurnsOncePerSecondAndCancelLeavesAtOnce) {
    SilentUdpPort silent;
    ASSERT_TRUE(silent.open());
    start("127.0.0.1:" + std::to_string(silent.port));
    ASSERT_EQ(lobby.face, LobbyConnecting);
    EXPECT_EQ(lobbyConnection.state, LinkConnecting);
    EXPECT_EQ(key(lobby.statusText), "Connecting to lobby server...");
    EXPECT_EQ(key(lobby.spinner), "rd/spinner2.png");
    EXPECT_TRUE(lobby.spinner->rotated);
    EXPECT_TRUE(lobby.spinner->pivotIsCentre);
    EXPECT_DOUBLE_EQ(lobby.spinner->x, 0.45);
    EXPECT_DOUBLE_EQ(lobby.spinner->w, 0.1);
    EXPECT_EQ(key(lobby.cancelButton), "Cancel");
    for (int i = 0; i < 5; i++) {
        const double before = lobby.spinner->angle;
        step();
        EXPECT_DOUBLE_EQ(lobby.spinner->angle, before + 360 * qnFrameTime());
    }
    pushClickOnBox(lobby.cancelButton);
    EXPECT_FALSE(stepLobby());
    EXPECT_EQ(lobby.face, LobbyConnecting);
    leave();
    EXPECT_EQ(qnBoxes.count, 0u);
    EXPECT_EQ(lobbyConnection.state, LinkIdle);
}

TEST_F(ConnectingTest, QuitWhileConnectingLeaves) {
    SilentUdpPort silent;
    ASSERT_TRUE(silent.open());
    start("127.0.0.1:" + std::to_string(silent.port));
    step();
    pushQuit();
    step();
    EXPECT_FALSE(stepLobby());
    leave();
}

TEST_F(ConnectingTest, AHostThatDoesNotResolveShowsTheFailureScreenAndTheSpinnerFades) {
    for (const char* host : {"nonexistent.invalid", ""}) {
        SCOPED_TRACE(host);
        start(host);
        EXPECT_EQ(lobbyConnection.state, LinkFailed);
        step();
        ASSERT_EQ(lobby.face, LobbyFailed);
        EXPECT_EQ(key(lobby.statusText), "Unable to connect.");
        const uint8_t red[4] = {255, 0, 0, 255};
        EXPECT_EQ(std::memcmp(lobby.statusText->texture->colour, red, 4), 0);
        ASSERT_NE(lobby.cross, nullptr);
        EXPECT_EQ(key(lobby.cross), "X");
        EXPECT_EQ(std::memcmp(lobby.cross->texture->colour, red, 4), 0);
        EXPECT_EQ(lobby.cross->z, 29);
        EXPECT_DOUBLE_EQ(lobby.cross->x, lobby.spinner->x);
        EXPECT_DOUBLE_EQ(lobby.cross->y, lobby.spinner->y);
        EXPECT_DOUBLE_EQ(lobby.cross->w, lobby.spinner->w);
        EXPECT_DOUBLE_EQ(lobby.cross->h, lobby.spinner->h);

        // The spinner no longer turns and fades out over a second.
        const double angle = lobby.spinner->angle;
        ASSERT_TRUE(stepUntil(
            [&] {
                EXPECT_EQ(maskAlpha(lobby.spinner), qnFractionToByte(lobby.fade));
                return lobby.fade <= 0;
            },
            20, 2000));
        EXPECT_EQ(maskAlpha(lobby.spinner), 0);
        EXPECT_EQ(lobby.spinner->angle, angle);

        pushClickOnBox(lobby.cancelButton);
        EXPECT_FALSE(stepLobby());
        leave();
        EXPECT_EQ(qnBoxes.count, 0u);
    }
}

TEST_F(ConnectingTest, ASlowLookUpKeepsTheSpinnerTurningThenFails) {
    lobbyResolveWaitSeconds = 0;  // as if the resolver took its time
    start("nonexistent.invalid");
    EXPECT_EQ(lobbyConnection.state, LinkResolving);
    ASSERT_EQ(lobby.face, LobbyConnecting);
    EXPECT_EQ(key(lobby.statusText), "Connecting to lobby server...");
    ASSERT_TRUE(stepUntil([] { return lobby.face == LobbyFailed; })) << "still connecting";
    EXPECT_EQ(key(lobby.statusText), "Unable to connect.");
    pushClickOnBox(lobby.cancelButton);
    EXPECT_FALSE(stepLobby());
    leave();
}

TEST_F(ConnectingTest, ALobbyThatNeverAnswersEndsOnTheFailureScreen) {
    SilentUdpPort silent;
    ASSERT_TRUE(silent.open());
    start("127.0.0.1:" + std::to_string(silent.port));
    // ENet gives up after 5 to 30 seconds; frames go on meanwhile.
    ASSERT_TRUE(stepUntil([] { return lobby.face == LobbyFailed; }, 90, 5000)) << "still connecting";
    EXPECT_EQ(lobbyConnection.state, LinkFailed);
    EXPECT_EQ(key(lobby.statusText), "Unable to connect.");
    pushClickOnBox(lobby.cancelButton);
    EXPECT_FALSE(stepLobby());
    leave();
}

}  // namespace
