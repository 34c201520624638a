// Failures on the GPU side end the program with their fatal codes, in a
// child process. A shader that fails to compile, or a program that fails to
// link, is built for real on the display's OpenGL driver and writes its log
// under "error/". The texture failures are provoked where they happen: the
// driver's texture name refused, SDL's allocations failing.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

// One child run and what is needed to judge it. The directory stays on disk until the test removes
// it with removeTree, and the two clock readings bracket the run, so a time stamp made by the
// child must lie between them.
struct DriverRun {
    ChildResult result;
    std::string dir;
    time_t before, after;
};

// Each call gets a fresh directory, so logs of separate runs never mix. With errorIsAFile, a plain
// file takes the path "error" before the child starts, which keeps a folder of that name from
// being made.
DriverRun runDriver(const std::string& which, bool errorIsAFile = false) {
    DriverRun r;
    r.dir = makeTempDir("gpu-failure");
    if (errorIsAFile) writeFile(r.dir + "/error", "in the way");
    r.before = std::time(nullptr);
    r.result = runChild({GPU_FAILURE_DRIVER, which}, {}, 120, r.dir);
    r.after = std::time(nullptr);
    return r;
}

// Exit codes reach the parent cut to their low 8 bits.

// The one log file in error/, checked against the name's pattern and time.
std::string onlyLog(const DriverRun& r, const std::string& kind) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(r.dir + "/error")) names.push_back(e.path().filename());
    // Exactly one entry is accepted. ADD_FAILURE does not stop the test; the empty string returned
    // here then fails the caller's comparison with its expected head.
    if (names.size() != 1) {
        ADD_FAILURE() << names.size() << " files in error/";
        return "";
    }
    // kind-log_HEX.txt, upper-case hexadecimal digits.
    const std::string prefix = kind + "-log_", suffix = ".txt", name = names[0];
    // The size must exceed prefix and suffix together, so at least one digit lies between them and
    // the subtraction in compare cannot wrap. "compile-log_.txt" has 12 + 4 = 16 characters and is
    // refused; "compile-log_6A.txt" leaves "6A".
    const bool shaped = name.size() > prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
                        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string hex = shaped ? name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()) : "";
    if (hex.empty() || hex.find_first_not_of("0123456789ABCDEF") != std::string::npos) {
        ADD_FAILURE() << "unexpected name " << name;
        return "";
    }
    EXPECT_NE(hex[0], '0') << "no leading zeros";
    const unsigned long stamp = std::stoul(hex, nullptr, 16);
    // The clock is cut to its low 32 bits before comparing. Equality is allowed because time()
    // counts whole seconds, and a quick run may start and end in the same one.
    EXPECT_GE(stamp, static_cast<unsigned long>(static_cast<uint32_t>(r.before)));
    EXPECT_LE(stamp, static_cast<unsigned long>(static_cast<uint32_t>(r.after)));
    return readFile(r.dir + "/error/" + names[0]);
}

// A plain substring search: the "\n" callers put at the end fixes where the message stops, but
// other text may precede it on its line.
bool hasLine(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

TEST(ShaderFailure, VertexShaderThatDoesNotCompile) {
    const DriverRun r = runDriver("vertex");
    ASSERT_TRUE(r.result.exited) << r.result.err;
    // 285 - 256 = 29 is what the parent sees.
    EXPECT_EQ(r.result.exitCode, 285 & 0xff) << r.result.err;
    EXPECT_TRUE(hasLine(r.result.err, "Fatal Engine Error: Couldn't compile shader, generated log file.\n"))
        << r.result.err;
    EXPECT_EQ(r.result.out.find("built"), std::string::npos);
    const std::string log = onlyLog(r, "compile");
    const std::string head =
        "Shader Name: \"Broken Program\" (Vertex Shader)\n\n-- SOURCE CODE --\n\n"
        "\n#version 130\nin vec2 VertPos;\nvoid main ()\n{\n    gl_Position = vec4(VertPos, 0, notDeclared);\n}\n"
        "\n\n-- COMPILE LOG --\n\n";
    // substr shortens its length to fit, so an empty log is a mismatch here, not an exception.
    // Stopping on failure also protects the substr below, which throws if its start lies past the
    // end.
    ASSERT_EQ(log.substr(0, head.size()), head);
    // Then the driver's own log, which names the fault.
    const std::string driverLog = log.substr(head.size());
    // The name also occurs in the quoted source, so only the part after the head can show that the
    // driver reported it.
    EXPECT_NE(driverLog.find("notDeclared"), std::string::npos) << driverLog;
    // OpenGL ends an info log with a zero byte, which must not reach the file.
    EXPECT_EQ(driverLog.find('\0'), std::string::npos);
    removeTree(r.dir);
}

TEST(ShaderFailure, FragmentShaderThatDoesNotCompile) {
    const DriverRun r = runDriver("fragment");
    ASSERT_TRUE(r.result.exited) << r.result.err;
    EXPECT_EQ(r.result.exitCode, 285 & 0xff) << r.result.err;
    const std::string log = onlyLog(r, "compile");
    const std::string head =
        "Shader Name: \"Broken Program\" (Fragment Shader)\n\n-- SOURCE CODE --\n\n"
        "\n#version 130\nvoid main ()\n{\n    gl_FragColor = vec3(1, 0, 0);\n}\n"
        "\n\n-- COMPILE LOG --\n\n";
    ASSERT_EQ(log.substr(0, head.size()), head);
    // The wording of the log is up to the driver, so it only has to be non-empty.
    EXPECT_GT(log.size(), head.size());
    removeTree(r.dir);
}

TEST(ShaderFailure, ProgramThatDoesNotLink) {
    const DriverRun r = runDriver("link");
    ASSERT_TRUE(r.result.exited) << r.result.err;
    EXPECT_EQ(r.result.exitCode, 295 & 0xff) << r.result.err;
    EXPECT_TRUE(hasLine(r.result.err, "Fatal Engine Error: Couldn't link shaders, generated log file.\n"))
        << r.result.err;
    const std::string log = onlyLog(r, "link");
    const std::string head = "Program Name: \"Unlinkable Program\"\n\n-- LINK LOG --\n\n";
    ASSERT_EQ(log.substr(0, head.size()), head);
    // The head does not contain "main", so a match must come from the link log.
    EXPECT_NE(log.find("main"), std::string::npos) << log;
    removeTree(r.dir);
}

TEST(ShaderFailure, LogThatCannotBeWritten) {
    // A file named "error" leaves no folder to write the log in.
    DriverRun r = runDriver("vertex", true);
    ASSERT_TRUE(r.result.exited) << r.result.err;
    // 280 arrives as 24, distinct from the 29 of a failure whose log was written.
    EXPECT_EQ(r.result.exitCode, 280 & 0xff) << r.result.err;
    EXPECT_TRUE(hasLine(r.result.err, "Fatal Engine Error: Couldn't compile shader, couldn't generate log.\n"))
        << r.result.err;
    EXPECT_EQ(readFile(r.dir + "/error"), "in the way");
    removeTree(r.dir);

    // The first directory is removed before this assignment, which overwrites its path.
    r = runDriver("link", true);
    ASSERT_TRUE(r.result.exited) << r.result.err;
    EXPECT_EQ(r.result.exitCode, 290 & 0xff) << r.result.err;
    EXPECT_TRUE(hasLine(r.result.err, "Fatal Engine Error: Couldn't link shaders, couldn't generate log.\n"))
        << r.result.err;
    removeTree(r.dir);
}

// The folder must be filled before the child starts, so this test calls runChild itself. onlyLog
// would reject the second file.
TEST(ShaderFailure, AnExistingErrorFolderIsUsed) {
    const std::string dir = makeTempDir("gpu-failure");
    std::filesystem::create_directory(dir + "/error");
    writeFile(dir + "/error/older.txt", "kept");
    const ChildResult result = runChild({GPU_FAILURE_DRIVER, "vertex"}, {}, 120, dir);
    EXPECT_EQ(result.exitCode, 285 & 0xff) << result.err;
    EXPECT_EQ(readFile(dir + "/error/older.txt"), "kept");
    int logs = 0;
    // rfind at position 0 tests for a prefix, and the comparison adds 1 or 0, so older.txt is not
    // counted.
    for (const auto& e : std::filesystem::directory_iterator(dir + "/error"))
        logs += e.path().filename().string().rfind("compile-log_", 0) == 0;
    EXPECT_EQ(logs, 1);
    removeTree(dir);
}

TEST(TextureFailure, FatalCodes) {
    // Several cases share a message, so the code tells them apart. The low bytes stay distinct: 50
    // to 56 are unchanged and 962586 becomes 26.
    struct Case {
        const char* which;
        int code;
        const char* message;
    } cases[] = {
        {"image-name", 50, "Could not generate texture object."},
        {"text-name", 51, "Could not generate texture object."},
        {"pixels-name", 52, "Could not generate texture object."},
        {"image-convert", 55, "Failed to convert surface."},
        {"text-convert", 56, "Failed to convert surface."},
        {"text-render", 962586, "Failed to generate surface!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        const DriverRun r = runDriver(c.which);
        // A failure here leaves the whole test, so later cases do not run and this directory is
        // not removed.
        ASSERT_TRUE(r.result.exited) << r.result.err;
        EXPECT_EQ(r.result.exitCode, c.code & 0xff) << r.result.err;
        EXPECT_TRUE(hasLine(r.result.err, std::string("Fatal Engine Error: ") + c.message + "\n")) << r.result.err;
        EXPECT_EQ(r.result.out.find("survived"), std::string::npos);
        removeTree(r.dir);
    }
}

}  // namespace
