// The rest of the run folder the build makes: the label font, ENet's licence
// notice (and the script that extracts it from Debian's copyright file), and
// the art generator's behaviour when it cannot do its job.
#include "tests/support/process.h"
#include "tests/tools/art/picture.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

namespace {

TEST(LabelFont, OpensAndRendersText) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    TTF_Font* font = TTF_OpenFont(runFile("seguisym.ttf").c_str(), 64);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    EXPECT_STREQ(TTF_FontFaceFamilyName(font), "DejaVu Sans");
    // Every label of the game is Latin-1 text rendered this way.
    SDL_Surface* text = TTF_RenderText_Blended(font, "Local 2-Player Game (Offline)", SDL_Color{255, 255, 255, 255});
    ASSERT_NE(text, nullptr) << TTF_GetError();
    EXPECT_GT(text->w, 10 * text->h / 2);
    SDL_FreeSurface(text);
    TTF_CloseFont(font);
    TTF_Quit();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A line "Copyright (c) YEARS Lee Salzman", YEARS being digits and hyphens.
bool hasCopyrightLine(const std::string& text) {
    const std::string head = "Copyright (c) ", tail = " Lee Salzman";
    for (const std::string& line : lines(text)) {
        if (line.size() <= head.size() + tail.size() || line.compare(0, head.size(), head) != 0 ||
            line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        std::string years = line.substr(head.size(), line.size() - head.size() - tail.size());
        if (years.find_first_not_of("0123456789-") == std::string::npos && std::isdigit(years[0])) return true;
    }
    return false;
}

TEST(EnetLicence, HasTheCopyrightLineAndThePermissionText) {
    ASSERT_TRUE(fileExists(runFile("LICENSE.enet.txt")));
    std::string text = readFile(runFile("LICENSE.enet.txt"));
    EXPECT_TRUE(hasCopyrightLine(text)) << text;
    EXPECT_NE(text.find("Permission is hereby granted, free of charge, to any person obtaining a copy of\n"),
              std::string::npos);
    EXPECT_NE(text.find("The above copyright notice and this permission notice shall be included in all\n"),
              std::string::npos);
    EXPECT_NE(text.find("THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND"), std::string::npos);
    // Plain text, not the packaging format: no indented lines, no "." lines,
    // and nothing about the Debian packaging's own authors.
    for (const std::string& line : lines(text)) {
        EXPECT_FALSE(!line.empty() && line[0] == ' ') << line;
        EXPECT_NE(line, ".");
    }
    EXPECT_EQ(text.find("debian"), std::string::npos);
    EXPECT_EQ(text.find("Files:"), std::string::npos);
}

struct ScriptRun {
    ChildResult result;
    bool wrote;
    std::string output;
};

ScriptRun runLicenceScript(const std::string& dir, const std::string& copyright) {
    std::string out = dir + "/LICENSE.enet.txt";
    removeTree(out);
    ScriptRun run;
    run.result = runChild({ROWDROP_CMAKE, "-DCOPYRIGHT=" + copyright, "-DOUTPUT=" + out, "-P", ROWDROP_LICENSE_SCRIPT});
    run.wrote = fileExists(out);
    run.output = run.wrote ? readFile(out) : "";
    return run;
}

TEST(EnetLicence, ScriptReadsOtherLayoutsOfTheCopyrightFile) {
    std::string dir = makeTempDir("licence");
    // Licence text inline in the upstream paragraph, a continued copyright
    // field, a semicolon, and a later paragraph naming the same licence
    // without text (which must not wipe it).
    std::string copyright = dir + "/copyright";
    ASSERT_TRUE(writeFile(copyright,
                          "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                          "Upstream-Name: enet\n"
                          "\n"
                          "Files: *\n"
                          "Copyright:\n"
                          " 2002-2024, Lee Salzman\n"
                          " 2010, Someone Else\n"
                          "License: MIT\n"
                          " Permission is granted; do what you like.\n"
                          " .\n"
                          " No warranty.\n"
                          "\n"
                          "Files: debian/*\n"
                          "Copyright: 2006, A Packager\n"
                          "License: MIT\n"));
    ScriptRun run = runLicenceScript(dir, copyright);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.output,
              "ENet\n\nCopyright (c) 2002-2024 Lee Salzman\n\n"
              "Permission is granted; do what you like.\n\nNo warranty.\n");
    removeTree(dir);
}

TEST(EnetLicence, ScriptFailsClearlyAndWritesNothingOnBadInput) {
    std::string dir = makeTempDir("licence");
    struct Case {
        const char* what;
        const char* content;  // null: the file is missing
        const char* message;
    };
    const Case cases[] = {
        {"missing file", nullptr, "is missing"},
        {"no upstream paragraph", "Files: debian/*\nCopyright: 2006, A Packager\nLicense: other\n", "no copyright"},
        {"licence without text", "Files: *\nCopyright: 2002, Lee Salzman\nLicense: other\n", "no text"},
        {"empty file", "", "no copyright"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string copyright = dir + "/copyright";
        removeTree(copyright);
        if (c.content) {
            ASSERT_TRUE(writeFile(copyright, c.content));
        }
        ScriptRun run = runLicenceScript(dir, copyright);
        EXPECT_NE(run.result.exitCode, 0);
        EXPECT_NE(run.result.err.find(c.message), std::string::npos) << run.result.err;
        EXPECT_FALSE(run.wrote);
        EXPECT_FALSE(fileExists(dir + "/LICENSE.enet.txt.part"));
    }
    removeTree(dir);
}

TEST(ArtGenerator, DrawsTheSameSetAgain) {
    // The pictures depend on nothing but the generator and the title font, so
    // a second run gives the files in the run folder, and the icons,
    // byte for byte.
    std::string dir = makeTempDir("art");
    ChildResult r = runChild({ROWDROP_ART_TOOL, dir, ROWDROP_TITLE_FONT, dir + "/icons", "16", "48"}, {}, 240);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : ArtFiles) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fileExists(dir + "/" + name));
        EXPECT_TRUE(readFile(dir + "/" + name) == readFile(runFile(name)));
        EXPECT_FALSE(fileExists(dir + "/" + name + ".part"));
    }
    for (const char* icon : {"16x16/apps/rowdrop.png", "48x48/apps/rowdrop.png"}) {
        SCOPED_TRACE(icon);
        EXPECT_TRUE(readFile(dir + "/icons/" + icon) == readFile(std::string(ROWDROP_ICON_DIR) + "/" + icon));
    }
    removeTree(dir);
}

TEST(ArtGenerator, LeavesNoHalfMadeSetWhenItFails) {
    std::string dir = makeTempDir("art");
    ChildResult r = runChild({ROWDROP_ART_TOOL, dir, dir + "/no-such-font.ttf"}, {}, 120);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no-such-font.ttf"), std::string::npos) << r.err;
    for (const char* name : ArtFiles) {
        EXPECT_FALSE(fileExists(dir + "/" + name)) << name;
        EXPECT_FALSE(fileExists(dir + "/" + name + ".part")) << name;
    }

    // An output folder that cannot be made.
    ASSERT_TRUE(writeFile(dir + "/file", "x"));
    r = runChild({ROWDROP_ART_TOOL, dir + "/file", ROWDROP_TITLE_FONT}, {}, 120);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot make"), std::string::npos) << r.err;

    // Arguments it cannot use: none, an icon folder without sizes, a size
    // that is none.
    const std::vector<std::vector<std::string>> unusable = {
        {ROWDROP_ART_TOOL},
        {ROWDROP_ART_TOOL, dir, ROWDROP_TITLE_FONT, dir + "/icons"},
        {ROWDROP_ART_TOOL, dir, ROWDROP_TITLE_FONT, dir + "/icons", "48", "big"},
    };
    for (const std::vector<std::string>& args : unusable) {
        r = runChild(args, {}, 60);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage"), std::string::npos);
    }
    EXPECT_FALSE(fileExists(dir + "/icons"));
    removeTree(dir);
}

}  // namespace
