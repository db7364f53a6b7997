// The program's pictures of the framework's screens, written by the
// screens runs' script steps (their folder in KELD_CHECK_SCREENS_PNGS) at
// 1280 x 720 and at 1920 x 1080 (names ending "_1080"; the same stage, every
// pixel place times 1.5): the chooser, the menu, the options window and its
// Controls tab, the capture prompt, the pause window, the end-of-game window
// and the chooser again, each read where a person would look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/ProgramPicture.h"

namespace keld::testing {
namespace {

struct ScreensPixel {
    int x, y;  // window pixels, top row first
    int rgb;
    int tolerance;
};

struct ScreensPicture {
    const char* name;
    ScreensPixel pixels[3];
};

// One pixel in stage units times 2.25 (the stage is 568.9 x 320 here).
const ScreensPicture kScreensPictures[] = {
    // The chooser's grey frame, its black entry box, the green "Guest" row
    // (the current player's).
    {"check_screens_profiles", {{640, 40, 0x999999, 3}, {900, 200, 0x000000, 3}, {900, 400, 0x008000, 3}}},
    // The chooser opened again once Tess is the player: her row green, the
    // guest's grey.
    {"check_screens_chooser", {{640, 40, 0x999999, 3}, {900, 390, 0x444444, 3}, {900, 480, 0x008000, 3}}},
    // Play's red beside its label, the link squares' greys.
    {"check_screens_menu", {{40, 40, 0xCC0000, 3}, {40, 670, 0x444444, 3}, {220, 670, 0x888888, 3}}},
    // The options window's grey body.
    {"check_screens_options", {{900, 400, 0x444444, 4}, {1200, 400, 0x000000, 3}, {900, 300, 0x444444, 4}}},
    // The capture prompt darkens everything beneath it.
    {"check_screens_remap", {{900, 500, 0x141414, 12}, {1200, 400, 0x000000, 3}, {300, 600, 0x141414, 12}}},
    // The pause window's background beside its buttons.
    {"check_screens_pause", {{300, 360, 0x222222, 2}, {1000, 360, 0x222222, 2}, {300, 600, 0x222222, 2}}},
    // The end-of-game window: black.
    {"check_screens_end", {{100, 360, 0x000000, 2}, {640, 300, 0x000000, 2}, {1200, 200, 0x000000, 2}}},
};

// The two sizes: the pictures' suffix, their size and the factor from the
// places below (measured at 1280 x 720).
struct ScreensSize {
    const char* suffix;
    int width, height;
    double k;
    int at(double v) const { return int(v * k); }
};
const ScreensSize kScreensSizes[] = {{"", 1280, 720, 1.0}, {"_1080", 1920, 1080, 1.5}};

std::string screensPicturePath(const std::string& name, const ScreensSize& size = kScreensSizes[0]) {
    const char* folder = std::getenv("KELD_CHECK_SCREENS_PNGS");
    return folder ? std::string(folder) + name + size.suffix + ".png" : std::string();
}

// Reads one of the pictures at one size.
bool readScreensPicture(const char* name, const ScreensSize& size, Picture& picture) {
    if (!readPicture(screensPicturePath(name, size), picture)) return false;
    return picture.width() == size.width && picture.height() == size.height;
}

bool screensNear(const uint8_t* p, int rgb, int tolerance) {
    const int want[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(p[c]) - want[c]) > tolerance) return false;
    }
    return true;
}

TEST(ProgramScreens, EachScreenShowsItsColoursWhereAPersonLooks) {
    if (!std::getenv("KELD_CHECK_SCREENS_PNGS")) GTEST_SKIP() << "run by the skarnveld_check_screens_png ctest";
    for (const ScreensSize& size : kScreensSizes) {
        for (const ScreensPicture& shot : kScreensPictures) {
            SCOPED_TRACE(std::string(shot.name) + size.suffix);
            Picture picture;
            ASSERT_TRUE(readScreensPicture(shot.name, size, picture));
            for (const ScreensPixel& pixel : shot.pixels) {
                const uint8_t* p = picture.at(size.at(pixel.x), size.at(pixel.y));
                EXPECT_TRUE(screensNear(p, pixel.rgb, pixel.tolerance))
                    << pixel.x << ", " << pixel.y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
            }
        }
    }
}

// Counts the light pixels in a box (the prompt's text may still be fading in).
int screensWhiteIn(const Picture& picture, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = picture.at(x, y);
            if (p[0] > 140 && p[1] > 140 && p[2] > 140) ++count;
        }
    }
    return count;
}

TEST(ProgramScreens, TheEndWindowsTitleIsWhiteAndThePromptsTextLight) {
    if (!std::getenv("KELD_CHECK_SCREENS_PNGS")) GTEST_SKIP() << "run by the skarnveld_check_screens_png ctest";
    for (const ScreensSize& size : kScreensSizes) {
        SCOPED_TRACE(size.width);
        const double area = size.k * size.k;
        Picture end;
        ASSERT_TRUE(readScreensPicture("check_screens_end", size, end));
        // "You Won!" across the middle of the top.
        EXPECT_GT(screensWhiteIn(end, size.at(440), size.at(30), size.at(840), size.at(120)), 200 * area);
        Picture remap;
        ASSERT_TRUE(readScreensPicture("check_screens_remap", size, remap));
        EXPECT_GT(screensWhiteIn(remap, size.at(150), size.at(300), size.at(1130), size.at(420)), 2000 * area);
        // The typed name in the chooser's black entry box.
        Picture profiles;
        ASSERT_TRUE(readScreensPicture("check_screens_profiles", size, profiles));
        EXPECT_GT(screensWhiteIn(profiles, size.at(50), size.at(165), size.at(400), size.at(240)), 200 * area);
        // The menu's greeting in the bottom-right corner.
        Picture menu;
        ASSERT_TRUE(readScreensPicture("check_screens_menu", size, menu));
        EXPECT_GT(screensWhiteIn(menu, size.at(1000), size.at(650), size.at(1280), size.at(720)), 200 * area);
    }
}

// The Controls tab's row is drawn on the first frame after its tab is
// chosen: light text inside the list, above the tabs.
TEST(ProgramScreens, TheControlsTabShowsItsRowAtOnce) {
    if (!std::getenv("KELD_CHECK_SCREENS_PNGS")) GTEST_SKIP() << "run by the skarnveld_check_screens_png ctest";
    for (const ScreensSize& size : kScreensSizes) {
        SCOPED_TRACE(size.width);
        Picture controls;
        ASSERT_TRUE(readScreensPicture("check_screens_controls", size, controls));
        EXPECT_GT(screensWhiteIn(controls, size.at(170), size.at(100), size.at(1110), size.at(520)),
                  400 * size.k * size.k);
    }
}

// The capture prompt's wrapped lines stand apart: across the prompt's
// panel, the rows holding text fall into one band per line, a clear row
// between each two.
TEST(ProgramScreens, TheCapturePromptsLinesDoNotTouch) {
    if (!std::getenv("KELD_CHECK_SCREENS_PNGS")) GTEST_SKIP() << "run by the skarnveld_check_screens_png ctest";
    for (const ScreensSize& size : kScreensSizes) {
        SCOPED_TRACE(size.width);
        Picture remap;
        ASSERT_TRUE(readScreensPicture("check_screens_remap", size, remap));
        int bands = 0;
        bool inText = false;
        for (int y = size.at(200); y < size.at(560); ++y) {
            const bool text = screensWhiteIn(remap, size.at(290), y, size.at(990), y + 1) > 0;
            if (text && !inText) ++bands;
            inText = text;
        }
        EXPECT_EQ(bands, 3) << "\"Press any key or button to change the input for Jump (currently SPACE)\" in three lines";
    }
}

// No key cap touches the picture's edge: the top rows and the right
// columns hold no cap while the capture prompt's modal window is open.
TEST(ProgramScreens, NoKeyCapIsCutAtTheScreensEdge) {
    if (!std::getenv("KELD_CHECK_SCREENS_PNGS")) GTEST_SKIP() << "run by the skarnveld_check_screens_png ctest";
    for (const ScreensSize& size : kScreensSizes) {
        SCOPED_TRACE(size.width);
        for (const char* name : {"check_screens_remap", "check_screens_options", "check_screens_profiles"}) {
            SCOPED_TRACE(name);
            Picture picture;
            ASSERT_TRUE(readScreensPicture(name, size, picture));
            EXPECT_EQ(screensWhiteIn(picture, size.width / 2, 0, size.width, 3), 0) << "the top edge";
            EXPECT_EQ(screensWhiteIn(picture, size.width - 3, 0, size.width, size.height / 3), 0) << "the right edge";
        }
    }
}

// The relative luminance of an sRGB pixel, and the contrast of two.
double screensLuminance(const uint8_t* p) {
    double sum = 0.0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        const double v = p[c] / 255.0;
        sum += weights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double screensContrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// A button's text against its colour, in a box a few pixels inside the
// button: the commonest colour is the button's, and a word's worth of
// pixels (not one stray pixel) stands out from it by 4.5:1 or more.
void expectButtonTextStandsOut(const Picture& picture, int left, int top, int right, int bottom, double k) {
    std::map<int, int> counts;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const uint8_t* p = picture.at(x, y);
            ++counts[p[0] << 16 | p[1] << 8 | p[2]];
        }
    }
    const auto common = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const uint8_t back[3] = {uint8_t(common->first >> 16), uint8_t(common->first >> 8), uint8_t(common->first)};
    const double backLuminance = screensLuminance(back);
    double best = 1.0;
    int textPixels = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const double contrast = screensContrast(screensLuminance(picture.at(x, y)), backLuminance);
            best = std::max(best, contrast);
            if (contrast >= 4.5) ++textPixels;
        }
    }
    EXPECT_GE(best, 4.5);
    EXPECT_GT(textPixels, 40 * k * k);
}

TEST(ProgramScreens, ThePauseButtonsTextStandsOutAndTheWindowHasATitle) {
    if (!std::getenv("KELD_CHECK_SCREENS_PNGS")) GTEST_SKIP() << "run by the skarnveld_check_screens_png ctest";
    for (const ScreensSize& size : kScreensSizes) {
        SCOPED_TRACE(size.width);
        Picture pause;
        ASSERT_TRUE(readScreensPicture("check_screens_pause", size, pause));
        const double unit = 2.25 * size.k;
        // The four buttons, 120 x 40 units from stage y 235 down, 5 apart,
        // across the middle (x 224 to 344); a few pixels in from their edges.
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const int top = int((320.0 - 235.0 + 45.0 * i) * unit) + 4, bottom = top + int(40 * unit) - 8;
            const int left = int(224.5 * unit) + 4, right = int(344.4 * unit) - 4;
            expectButtonTextStandsOut(pause, left, top, right, bottom, size.k);
        }
        // The title: light pixels along the window's top (stage y 280 down to 250).
        int light = 0;
        for (int y = int(40 * unit); y < int(70 * unit); ++y) {
            for (int x = int(71.2 * unit); x < int(497.7 * unit); ++x) light += pause.brightness(x, y) > 600 ? 1 : 0;
        }
        EXPECT_GT(light, 40);
        // A clear band of the window's own colour between the title and the
        // first button (stage y 240 to 236): the title does not sit on it.
        int crowded = 0;
        for (int y = int(80 * unit); y < int(84 * unit); ++y) {
            for (int x = int(180 * unit); x < int(389 * unit); ++x) crowded += screensNear(pause.at(x, y), 0x222222, 3) ? 0 : 1;
        }
        EXPECT_EQ(crowded, 0);
    }
}

// The options window's four tab names stand evenly apart: across the tab
// row (stage y 60 to 40) the light columns fall into four words, and the
// three gaps between them are the same to a few pixels.
TEST(ProgramScreens, TheOptionsTabsNamesAreEvenlySpaced) {
    if (!std::getenv("KELD_CHECK_SCREENS_PNGS")) GTEST_SKIP() << "run by the skarnveld_check_screens_png ctest";
    for (const ScreensSize& size : kScreensSizes) {
        SCOPED_TRACE(size.width);
        Picture options;
        ASSERT_TRUE(readScreensPicture("check_screens_options", size, options));
        // Words: runs of columns holding light pixels, apart by more than a
        // letter's spacing.
        std::vector<std::pair<int, int>> words;
        const int letterGap = size.at(12);
        for (int x = size.at(170); x < size.at(1110); ++x) {
            if (screensWhiteIn(options, x, size.at(550), x + 1, size.at(600)) == 0) continue;
            if (!words.empty() && x - words.back().second <= letterGap) {
                words.back().second = x;
            } else {
                words.push_back({x, x});
            }
        }
        ASSERT_EQ(words.size(), 4u) << "App, Controls, Cloud, Other";
        int narrowest = size.width, widest = 0;
        for (size_t i = 1; i < words.size(); ++i) {
            const int gap = words[i].first - words[i - 1].second;
            narrowest = std::min(narrowest, gap);
            widest = std::max(widest, gap);
        }
        EXPECT_LE(widest - narrowest, size.at(4)) << narrowest << " to " << widest << " px";
    }
}

// The main menu's three buttons (120 x 40 units at stage x 10, from y 270
// down, 50 apart): their white words stand out from the red.
TEST(ProgramScreens, TheMenuButtonsTextStandsOut) {
    if (!std::getenv("KELD_CHECK_SCREENS_PNGS")) GTEST_SKIP() << "run by the skarnveld_check_screens_png ctest";
    for (const ScreensSize& size : kScreensSizes) {
        SCOPED_TRACE(size.width);
        Picture menu;
        ASSERT_TRUE(readScreensPicture("check_screens_menu", size, menu));
        const double unit = 2.25 * size.k;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const int top = int((320.0 - 310.0 + 50.0 * i) * unit) + 4, bottom = top + int(40 * unit) - 8;
            const int left = int(10 * unit) + 4, right = int(130 * unit) - 4;
            expectButtonTextStandsOut(menu, left, top, right, bottom, size.k);
        }
    }
}

// The capture prompt's panel hides the rows beneath it: between its top
// edge and its first line, over the Move row's key cap, only the panel's
// colour shows; and the prompt shows no key cap of its own.
TEST(ProgramScreens, ThePromptsPanelHidesTheRowsBeneath) {
    if (!std::getenv("KELD_CHECK_SCREENS_PNGS")) GTEST_SKIP() << "run by the skarnveld_check_screens_png ctest";
    for (const ScreensSize& size : kScreensSizes) {
        SCOPED_TRACE(size.width);
        Picture remap;
        ASSERT_TRUE(readScreensPicture("check_screens_remap", size, remap));
        int darkest = 3 * 255, lightest = 0;
        for (int y = size.at(265); y < size.at(279); ++y) {
            for (int x = size.at(650); x < size.at(750); ++x) {
                darkest = std::min(darkest, remap.brightness(x, y));
                lightest = std::max(lightest, remap.brightness(x, y));
            }
        }
        EXPECT_LE(lightest - darkest, 9) << darkest << " to " << lightest;
        // The prompt has no cancel: no key cap in the screen's top-right
        // corner offers one.
        EXPECT_EQ(screensWhiteIn(remap, size.at(1180), 0, size.width, size.at(90)), 0);
    }
}

}  // namespace
}  // namespace keld::testing
