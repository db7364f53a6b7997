#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <fstream>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "engine/input/KeyNames.h"
#include "platform/linux/InputScript.h"
#include "platform/linux/InputScriptFeeder.h"
#include "platform/linux/LaunchOptions.h"

namespace keld::linux_platform {
namespace {

using Kind = InputScriptStep::Kind;

TEST(InputScript, GoodLinesBecomeSteps) {
    struct Row {
        const char* name;
        const char* line;
        Kind kind;
        int frame;
        int code = 0;
        bool down = false;
        int x = 0, y = 0;
        float value = 0.0f;
        const char* text = "";
    };
    const Row rows[] = {
        {"key down", "120 key down D", Kind::Key, 120, kKeyA + 3, true},
        {"key up, lower case", "7 key up d", Kind::Key, 7, kKeyA + 3, false},
        {"named key", "0 key down SPACE", Kind::Key, 0, kKeySpace, true},
        {"digit key", "3 key down 0", Kind::Key, 3, kKey0, true},
        {"numpad key", "3 key down np_5", Kind::Key, 3, kKeyNumpad0 + 5, true},
        {"tabs and spaces", "\t5 \t key  down\tESC  ", Kind::Key, 5, kKeyEscape, true},
        {"click", "130 click 640 360", Kind::Click, 130, 0, false, 640, 360},
        {"click at the largest point", "1 click 16384 0", Kind::Click, 1, 0, false, 16384, 0},
        {"mouse down", "4 mouse down 12 34", Kind::MouseDown, 4, 0, false, 12, 34},
        {"mouse moved with no button", "4 mouse move 16384 0", Kind::MouseMove, 4, 0, false, 16384, 0},
        {"text keeps inner blanks", "140 text hello  world #1", Kind::Text, 140, 0, false, 0, 0, 0.0f,
         "hello  world #1"},
        {"text keeps a second leading blank", "140 text  x", Kind::Text, 140, 0, false, 0, 0, 0.0f, " x"},
        {"text in UTF-8", "2 text \xc3\xa9t\xc3\xa9", Kind::Text, 2, 0, false, 0, 0, 0.0f, "\xc3\xa9t\xc3\xa9"},
        {"window resized", "60 window 800 600", Kind::Window, 60, 0, false, 800, 600},
        {"window at the smallest and largest sides", "60 window 320 16384", Kind::Window, 60, 0, false, 320, 16384},
        {"largest frame", "999999999 key down A", Kind::Key, 999999999, kKeyA, true},
        {"leading zeros", "007 key down A", Kind::Key, 7, kKeyA, true},
        {"screenshot", "40 screenshot check_screens-menu2", Kind::Screenshot, 40, 0, false, 0, 0, 0.0f,
         "check_screens-menu2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.parse(r.line, error)) << error;
        ASSERT_EQ(script.steps().size(), 1u);
        const InputScriptStep& s = script.steps()[0];
        EXPECT_EQ(s.kind, r.kind);
        EXPECT_EQ(s.frame, r.frame);
        EXPECT_EQ(s.line, 1);
        EXPECT_EQ(s.code, r.code);
        EXPECT_EQ(s.down, r.down);
        EXPECT_EQ(s.x, r.x);
        EXPECT_EQ(s.y, r.y);
        EXPECT_FLOAT_EQ(s.value, r.value);
        EXPECT_EQ(s.text, r.text);
    }
}

TEST(InputScript, PadLinesFollowTheAttach) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("# the pad\r\n"
                             "\r\n"
                             "150 pad attach\r\n"
                             "   # indented comment\n"
                             "160 pad button A down\n"
                             "160 pad button DPRIGHT up\n"
                             "170 pad axis leftx 0.8\n"
                             "170 pad axis lefty -1\n"
                             "171 pad axis righttrigger 1\n"
                             "180 pad detach\n"
                             "190 pad attach",
                             error))
        << error;
    struct Expect {
        Kind kind;
        int line;
        int code;
        bool down;
        float value;
    };
    const Expect expected[] = {
        {Kind::PadAttach, 3, 0, false, 0.0f},
        {Kind::PadButton, 5, SDL_CONTROLLER_BUTTON_A, true, 0.0f},
        {Kind::PadButton, 6, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false, 0.0f},
        {Kind::PadAxis, 7, SDL_CONTROLLER_AXIS_LEFTX, false, 0.8f},
        {Kind::PadAxis, 8, SDL_CONTROLLER_AXIS_LEFTY, false, -1.0f},
        {Kind::PadAxis, 9, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false, 1.0f},
        {Kind::PadDetach, 10, 0, false, 0.0f},
        {Kind::PadAttach, 11, 0, false, 0.0f},
    };
    ASSERT_EQ(script.steps().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const InputScriptStep& s = script.steps()[i];
        EXPECT_EQ(s.kind, expected[i].kind);
        EXPECT_EQ(s.line, expected[i].line);
        EXPECT_EQ(s.code, expected[i].code);
        EXPECT_EQ(s.down, expected[i].down);
        EXPECT_FLOAT_EQ(s.value, expected[i].value);
    }
    EXPECT_TRUE(script.usesPad());
    EXPECT_EQ(InputScript::describe(script.steps()[3]), "170 pad axis leftx 0.8");
    EXPECT_EQ(InputScript::describe(script.steps()[1]), "160 pad button a down");
}

TEST(InputScript, BadLinesRefuseTheFileWithTheirLineNumber) {
    struct Row {
        const char* name;
        std::string text;
        int line;
    };
    const std::string longLine = "1 text " + std::string(1100, 'x');
    const Row rows[] = {
        {"no frame", "key down D", 1},
        {"negative frame", "-1 key down D", 1},
        {"signed frame", "+1 key down D", 1},
        {"frame past the largest", "1000000000 key down D", 1},
        {"huge frame", "99999999999999999999 key down D", 1},
        {"frame alone", "5", 1},
        {"unknown step", "5 jump", 1},
        {"key without a name", "5 key down", 1},
        {"key neither down nor up", "5 key press D", 1},
        {"unknown key", "5 key down NOPE", 1},
        {"key no keyboard has", "5 key down FN", 1},
        {"undefined key", "5 key down UNDEFINED", 1},
        {"key with extra words", "5 key down D E", 1},
        {"click without y", "5 click 10", 1},
        {"click below zero", "5 click -1 10", 1},
        {"click past the largest point", "5 click 16385 10", 1},
        {"click with a fraction", "5 click 1.5 10", 1},
        {"mouse neither down, move nor up", "5 mouse drag 10 10", 1},
        {"mouse without y", "5 mouse move 10", 1},
        {"mouse with extra words", "5 mouse move 10 10 10", 1},
        {"mouse below zero", "5 mouse down 10 -1", 1},
        {"mouse past the largest point", "5 mouse move 16385 10", 1},
        {"mouse with a fraction", "5 mouse down 1.5 10", 1},
        {"mouse up with nothing down", "5 mouse up 10 10", 1},
        {"mouse down twice", "5 mouse down 10 10\n6 mouse move 20 10\n7 mouse down 20 10", 3},
        {"click while the button is held", "5 mouse down 10 10\n6 click 20 10", 2},
        {"up after the up", "5 mouse down 10 10\n6 mouse up 10 10\n7 mouse up 10 10", 3},
        {"window below the smallest side", "5 window 319 600", 1},
        {"window past the largest side", "5 window 800 16385", 1},
        {"window without a height", "5 window 800", 1},
        {"window of no size", "5 window 0 0", 1},
        {"empty text", "5 text", 1},
        {"text of one blank", "5 text ", 1},
        {"text with a control character", std::string("5 text a\x01z"), 1},
        {"text with a NUL", std::string("5 text a\0z", 10), 1},
        {"pad button before the attach", "5 pad button a down", 1},
        {"pad without a verb", "5 pad", 1},
        {"attach twice", "1 pad attach\n2 pad attach", 2},
        {"detach with no pad", "1 pad detach", 1},
        {"axis after the detach", "1 pad attach\n2 pad detach\n3 pad axis leftx 0", 3},
        {"unknown pad button", "1 pad attach\n2 pad button z down", 2},
        {"pad button neither down nor up", "1 pad attach\n2 pad button a held", 2},
        {"unknown axis", "1 pad attach\n2 pad axis middle 0", 2},
        {"stick past 1", "1 pad attach\n2 pad axis leftx 1.01", 2},
        {"stick below -1", "1 pad attach\n2 pad axis righty -2", 2},
        {"trigger below 0", "1 pad attach\n2 pad axis lefttrigger -0.5", 2},
        {"axis not a number", "1 pad attach\n2 pad axis leftx nan", 2},
        {"axis infinite", "1 pad attach\n2 pad axis leftx inf", 2},
        {"axis with trailing junk", "1 pad attach\n2 pad axis leftx 0.5x", 2},
        {"huge axis value", "1 pad attach\n2 pad axis leftx 1e300", 2},
        {"frames going down", "10 key down D\n# note\n9 key up D", 3},
        {"screenshot without a name", "5 screenshot", 1},
        {"screenshot name with a slash", "1 key down D\n5 screenshot a/b", 2},
        {"screenshot name climbing out", "5 screenshot ..", 1},
        {"screenshot name with a dot", "5 screenshot shot.png", 1},
        {"screenshot name with a space", "5 screenshot a b", 1},
        {"screenshot name too long", "5 screenshot " + std::string(65, 'a'), 1},
        {"line too long", "1 key down D\n" + longLine, 2},
        {"bad line after good ones", "1 key down D\n2 key up D\n3 bogus", 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.parse(r.text, error));
        EXPECT_TRUE(script.empty()) << "a refused script keeps no steps";
        EXPECT_EQ(error.rfind("line " + std::to_string(r.line) + ": ", 0), 0u) << error;
    }
}

TEST(InputScript, TheFirstScreenshotLineIsKnownBeforeTheRun) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("1 key down D\n# a picture\n3 screenshot one\n4 screenshot two\n", error)) << error;
    EXPECT_EQ(script.firstScreenshotLine(), 3);
    ASSERT_TRUE(script.parse("1 key down D\n", error));
    EXPECT_EQ(script.firstScreenshotLine(), 0);
    EXPECT_TRUE(InputScript::isScreenshotName(std::string(64, 'z')));
    EXPECT_FALSE(InputScript::isScreenshotName(""));
}

TEST(InputScript, AMouseDragIsDownMovesAndUp) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("1 mouse down 100 50\n2 mouse move 120 50\n3 mouse up 120 50\n"
                             "4 click 5 5\n5 mouse down 1 2\n6 mouse up 3 4\n",
                             error))
        << error;
    const Kind kinds[] = {Kind::MouseDown, Kind::MouseMove, Kind::MouseUp, Kind::Click, Kind::MouseDown, Kind::MouseUp};
    ASSERT_EQ(script.steps().size(), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(script.steps()[i].kind, kinds[i]) << i;
    EXPECT_EQ(InputScript::describe(script.steps()[0]), "1 mouse down 100 50");
    EXPECT_EQ(InputScript::describe(script.steps()[1]), "2 mouse move 120 50");
    EXPECT_EQ(InputScript::describe(script.steps()[2]), "3 mouse up 120 50");
}

TEST(InputScript, EmptyAndCommentOnlyScriptsHaveNoSteps) {
    for (const char* text : {"", "\n\n", "# nothing\n  # at all\r\n"}) {
        InputScript script;
        std::string error;
        EXPECT_TRUE(script.parse(text, error)) << error;
        EXPECT_TRUE(script.empty());
    }
}

TEST(InputScript, LoadRefusesMissingAndOversizedFiles) {
    keld::testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder.path);
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.load(folder.text() + "missing.txt", error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;

    const std::string big = folder.text() + "big.txt";
    {
        std::ofstream out(big, std::ios::binary);
        const std::string line = "# padding padding padding padding padding padding padding padding\n";
        for (size_t written = 0; written <= InputScript::kMaxFileBytes; written += line.size()) out << line;
    }
    EXPECT_FALSE(script.load(big, error));

    const std::string good = folder.text() + "good.txt";
    std::ofstream(good) << "1 key down D\n2 key up D\n";
    ASSERT_TRUE(script.load(good, error)) << error;
    EXPECT_EQ(script.steps().size(), 2u);
}

TEST(InputScriptFeeder, TextIsCutBetweenCharacters) {
    // 30 ASCII bytes then a two-byte character: the cut comes before it.
    const std::string text = std::string(30, 'a') + "\xc3\xa9" + "b";
    EXPECT_EQ(InputScriptFeeder::textPieceLength(text, 0), 30u);
    EXPECT_EQ(InputScriptFeeder::textPieceLength(text, 30), 3u);
    EXPECT_EQ(InputScriptFeeder::textPieceLength(std::string(100, 'x'), 0), InputScriptFeeder::kTextBytesPerEvent);
    // Not UTF-8: no start of a character in reach, cut anyway.
    EXPECT_EQ(InputScriptFeeder::textPieceLength(std::string(40, '\x80'), 0), InputScriptFeeder::kTextBytesPerEvent);
}

TEST(LaunchOptions, InputScriptNeedsThePathAndTheWindow) {
    struct Row {
        std::vector<const char*> args;
        bool ok;
        const char* script;
    };
    const Row rows[] = {
        {{"--input-script", "run.txt"}, true, "run.txt"},
        {{"--input-script=run.txt", "--frames", "60"}, true, "run.txt"},
        {{"--input-script"}, false, ""},
        {{"--input-script="}, false, ""},
        {{"--input-script", "run.txt", "--headless"}, false, ""},
        {{"--headless", "--input-script=run.txt"}, false, ""},
    };
    for (const Row& r : rows) {
        std::vector<const char*> argv{"skarnveld"};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        LaunchOptions options;
        std::string error;
        SCOPED_TRACE(r.args.back());
        EXPECT_EQ(parseLaunchOptions(int(argv.size()), argv.data(), options, error), r.ok) << error;
        if (r.ok) EXPECT_EQ(options.inputScript, r.script);
        else EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace keld::linux_platform
