#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/keybind.h"

namespace {

// Every callback appends "<bind name> down" or "<bind name> up" here.
std::vector<std::string> calls;

void recordDown(KeyBind* b) { calls.push_back(std::string(b->name) + " down"); }
void recordUp(KeyBind* b) { calls.push_back(std::string(b->name) + " up"); }

class KeyBinds : public testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    void TearDown() override { qnFreeKeyBinds(); }

    static KeyBind* recorded(const char* name, InputKey key) {
        KeyBind* b = qnBind(name, key);
        b->onDown = recordDown;
        b->onUp = recordUp;
        return b;
    }
};

// A code and a kind as numbers, unknown kinds included.
struct RawKey {
    uint32_t code;
    uint8_t kind;
    InputKey key() const { return InputKey{code, static_cast<InputKind>(kind)}; }
};

TEST(KeyEqual, KindsAndCodeWidths) {
    struct Case {
        RawKey a, b;
        bool equal;
    } cases[] = {
        {{0x1B, 1}, {0x1B, 1}, true},    {{0x40000058, 1}, {0x58, 1}, false},  // keypad Enter is not X
        {{0x101B, 1}, {0x1B, 1}, false},                                       // keyboard codes: all 32 bits
        {{0x104, 2}, {0x4, 2}, true},                                          // mouse: low 8 bits only
        {{0x201, 3}, {0x1, 3}, true},                                          // wheel: low 8 bits only
        {{1, 3}, {0, 3}, false},         {{0x105, 0}, {0x5, 0}, true},  // unassigned and unknown kinds: low 8 bits
        {{0x107, 9}, {0x7, 9}, true},    {{1, 2}, {1, 1}, false},       // kinds differ
        {{1, 3}, {1, 2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qnKeyEqual(c.a.key(), c.b.key()), c.equal)
            << std::hex << c.a.code << "/" << int(c.a.kind) << " vs " << c.b.code << "/" << int(c.b.kind);
        EXPECT_EQ(qnKeyEqual(c.b.key(), c.a.key()), c.equal);
    }
}

TEST(KeyEqual, WordFormMatchesTheDefaults) {
    EXPECT_EQ(qnInputKeyWord(qnKeyboardInput(0x1B)), 0x10000001Bull);
    EXPECT_EQ(qnInputKeyWord(qnKeyboardInput('p')), 0x100000070ull);
    EXPECT_EQ(qnInputKeyWord(qnWheelInput(true)), 0x300000001ull);
    EXPECT_EQ(qnInputKeyWord(qnWheelInput(false)), 0x300000000ull);
    const InputKey k = qnInputKeyFromWord(0xABCDEF0200000004ull);  // top 24 bits carry nothing
    EXPECT_EQ(k.kind, 2);
    EXPECT_EQ(k.code, 4u);
}

TEST_F(KeyBinds, BindCreatesThenFindsUnchanged) {
    char name[] = "Pause Menu";
    KeyBind* b = qnBind(name, qnKeyboardInput(0x1B));
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->name, "Pause Menu");
    EXPECT_NE(b->name, name);  // an owned copy
    EXPECT_EQ(b->onDown, nullptr);
    EXPECT_EQ(b->onUp, nullptr);
    EXPECT_FALSE(b->held);
    EXPECT_TRUE(qnKeyEqual(b->key, qnKeyboardInput(0x1B)));

    // Changed input and callbacks survive a later qnBind with another default.
    b->key = qnMouseInput(4);
    b->onDown = recordDown;
    name[0] = 'X';
    KeyBind* again = qnBind("Pause Menu", qnKeyboardInput(0x1B));
    EXPECT_EQ(again, b);
    EXPECT_EQ(again->key.kind, InputMouse);
    EXPECT_EQ(again->key.code, 4u);
    EXPECT_EQ(again->onDown, recordDown);
    EXPECT_EQ(qnKeyBindList.count, 1u);

    // Names compare byte for byte; an absent name is the empty one.
    EXPECT_NE(qnBind("pause menu", qnKeyboardInput(0x1B)), b);
    KeyBind* empty = qnBind("", qnKeyboardInput('e'));
    EXPECT_EQ(qnBind(nullptr, qnKeyboardInput('f')), empty);
    EXPECT_EQ(qnKeyBindList.count, 3u);
}

TEST_F(KeyBinds, EveryMatchingBindIsServedInCreationOrder) {
    recorded("First", qnKeyboardInput('a'));
    recorded("Other", qnKeyboardInput('b'));
    recorded("Second", qnKeyboardInput('a'));
    KeyBind* silent = qnBind("Silent", qnKeyboardInput('a'));  // no callbacks
    qnKeyDown(qnKeyboardInput('a'));
    EXPECT_EQ(calls, (std::vector<std::string>{"First down", "Second down"}));
    EXPECT_TRUE(qnBind("First", {})->held);
    EXPECT_TRUE(qnBind("Second", {})->held);
    EXPECT_TRUE(silent->held);
    EXPECT_FALSE(qnBind("Other", {})->held);

    calls.clear();
    qnKeyUp(qnKeyboardInput('a'));
    EXPECT_EQ(calls, (std::vector<std::string>{"First up", "Second up"}));
    EXPECT_FALSE(qnBind("First", {})->held);
    EXPECT_FALSE(qnBind("Second", {})->held);
    EXPECT_FALSE(silent->held);
}

TEST_F(KeyBinds, WheelPressRunsOnDownWithoutHolding) {
    KeyBind* up = recorded("Scroll Up", qnWheelInput(true));
    KeyBind* down = recorded("Scroll Down", qnWheelInput(false));
    qnKeyDown(qnWheelInput(true));
    qnKeyDown(qnWheelInput(true));
    EXPECT_EQ(calls, (std::vector<std::string>{"Scroll Up down", "Scroll Up down"}));
    EXPECT_FALSE(up->held);
    EXPECT_FALSE(down->held);
}

TEST_F(KeyBinds, ReleaseClearsHeldEvenWithoutAPress) {
    // A key whose press a typing box swallowed is still released to the binds.
    KeyBind* b = recorded("Pause Menu", qnKeyboardInput(0x1B));
    qnKeyUp(qnKeyboardInput(0x1B));
    EXPECT_EQ(calls, (std::vector<std::string>{"Pause Menu up"}));
    EXPECT_FALSE(b->held);
}

TEST_F(KeyBinds, UnassignedAndUnknownKindsMatchNoEventInput) {
    recorded("Unassigned", InputKey{0, InputUnassigned});
    recorded("Unknown", InputKey{0, static_cast<InputKind>(7)});
    // The inputs the frame step can produce: keys, buttons, wheel notches.
    const InputKey inputs[] = {qnKeyboardInput(0), qnMouseInput(0),    qnWheelInput(false),
                               qnWheelInput(true), qnKeyboardInput(7), qnMouseInput(7)};
    for (InputKey in : inputs) {
        qnKeyDown(in);
        qnKeyUp(in);
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(KeyBinds, BindsCreatedByACallbackAreKept) {
    // A callback that creates binds grows the list while it is walked.
    KeyBind* b = qnBind("Creator", qnKeyboardInput('c'));
    b->onDown = [](KeyBind*) {
        for (int i = 0; i < 40; i++) qnBind(("Made " + std::to_string(i)).c_str(), qnKeyboardInput('z'));
    };
    qnKeyDown(qnKeyboardInput('c'));
    EXPECT_EQ(qnKeyBindList.count, 41u);
    EXPECT_STREQ(qnListAt<KeyBind>(&qnKeyBindList, 40)->name, "Made 39");
}

}  // namespace
