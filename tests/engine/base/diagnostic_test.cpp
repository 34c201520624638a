/*
 * Checks where diagnostic lines end up: with no callback, misuse goes to standard output with a
 * newline added and traces are dropped, while an installed callback receives both kinds instead.
 * The fixture empties a shared record, installs a recording callback and restores the earlier one
 * afterwards, so a test reads just its own lines. The last test drives a counted start and stop
 * pair, whose extra stops are reported through the same channel.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/counted_start.h"
#include "engine/base/diagnostic.h"
#include "engine/base/list.h"
#include "tests/support/capture.h"

namespace {

std::vector<std::pair<DiagnosticKind, std::string>> heard;

void listen(DiagnosticKind kind, const char* line) { heard.emplace_back(kind, line); }

// Installs the listener for one test and puts back whatever was there.
class Listening : public testing::Test {
protected:
    void SetUp() override {
        heard.clear();
        before_ = qnSetDiagnosticCallback(listen);
    }
    void TearDown() override { qnSetDiagnosticCallback(before_); }

private:
    DiagnosticCallback before_ = nullptr;
};

TEST(Diagnostic, WithoutCallbackMisuseIsPrintedAndTracesAreDropped) {
    ASSERT_EQ(qnSetDiagnosticCallback(nullptr), nullptr);  // off at start
    EXPECT_EQ(captureStdout([] { qnDiagnostic(DiagnosticMisuse, "<List \"%s\"> Attempt %d.", "X", 3); }),
              "<List \"X\"> Attempt 3.\n");
    EXPECT_EQ(captureStdout([] { qnDiagnostic(DiagnosticTrace, "qnLoadImage: cannot load \"%s\"", "x.png"); }), "");
}

TEST_F(Listening, CallbackHearsEveryLineInsteadOfStandardOutput) {
    // With no index field and an item that was never added, the removal is reported as not in the
    // list, not as a bad index.
    List list = qnListMake("Hooks", NoIndexField, false, 1, true);
    int item = 0;
    const std::string out = captureStdout([&] {
        qnListRemove(&list, &item);
        qnDiagnostic(DiagnosticTrace, "qnOpenAudio: %u channels cannot be mixed", 3u);
    });
    EXPECT_EQ(out, "");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, DiagnosticMisuse);
    EXPECT_EQ(heard[0].second, "<List \"Hooks\"> Attempt to remove item that was not in the list.");
    EXPECT_EQ(heard[1].first, DiagnosticTrace);
    EXPECT_EQ(heard[1].second, "qnOpenAudio: 3 channels cannot be mixed");
}

TEST_F(Listening, LongLinesArriveWhole) {
    // The finished line is 1013 characters, 7 before the name, 1000 of name and 6 after it, so a
    // shorter fixed buffer would cut it.
    const std::string name(1000, 'n');
    qnDiagnostic(DiagnosticMisuse, "<List \"%s\"> end", name.c_str());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].second, "<List \"" + name + "\"> end");
}

TEST_F(Listening, ReplacingTheCallbackReturnsTheOneBefore) {
    EXPECT_EQ(qnSetDiagnosticCallback(nullptr), listen);
    EXPECT_EQ(captureStdout([] { qnDiagnostic(DiagnosticMisuse, "back to %s", "stdout"); }), "back to stdout\n");
    EXPECT_TRUE(heard.empty());
    // Getting null back shows that the earlier call really removed the listener.
    EXPECT_EQ(qnSetDiagnosticCallback(listen), nullptr);
}

// A run of starts (+) and stops (-) of one module, and for each what the
// caller is told: set up, tear down, or nothing.
TEST_F(Listening, CountedStartSetsUpOnceAndTearsDownOnce) {
    struct Step {
        char op;
        bool act;     // the caller sets up (+) or tears down (-)
        bool misuse;  // reported as an extra stop
    };
    // Seen as a count, the first stop finds 0 and is refused, then the count runs 1, 2, 1, 2, 1,
    // 0. Another stop is refused at 0, and the final pair goes to 1 and back. Only 0 to 1 sets up
    // and only 1 to 0 tears down.
    const std::vector<Step> steps = {
        {'-', false, true},  {'+', true, false}, {'+', false, false}, {'-', false, false}, {'+', false, false},
        {'-', false, false}, {'-', true, false}, {'-', false, true},  {'+', true, false},  {'-', true, false},
    };
    CountedStart started{"fooInit", "fooQuit"};
    for (size_t i = 0; i < steps.size(); i++) {
        SCOPED_TRACE(i);
        heard.clear();
        const bool act = steps[i].op == '+' ? qnCountedStart(&started) : qnCountedStop(&started);
        EXPECT_EQ(act, steps[i].act);
        if (steps[i].misuse) {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].first, DiagnosticMisuse);
            EXPECT_EQ(heard[0].second, "<fooInit/fooQuit> No corresponding fooInit for an extra call to fooQuit.");
        } else {
            EXPECT_TRUE(heard.empty());
        }
    }
    EXPECT_EQ(started.count, 0u);
}

}  // namespace
