#include "engine/core/string/ChatFilter.h"

#include <gtest/gtest.h>

#include <string>

using namespace keld;

TEST(ChatFilter, FindsBannedWordsAnywhereInAnyCase) {
    initChatWordFilter();
    initChatWordFilter();  // a second call changes nothing
    struct Case {
        std::string text;
        bool banned;
    };
    const Case cases[] = {
        {"", false},
        {"good game, well played", false},
        {"fuck", true},
        {"FuCk", true},
        {"what the SHIT", true},
        {"xxbitchxx", true},
        {"f u c k", false},
        {"Grüße, Ærø", false},
        {"Grüße fuck", true},
        {std::string("a\0shit", 6), true},
    };
    for (const Case& c : cases) EXPECT_EQ(containsBannedWord(c.text), c.banned) << c.text;
}

TEST(ChatFilter, CensorStarsEveryBannedByteOnly) {
    struct Case {
        std::string text, censored;
    };
    const Case cases[] = {
        {"", ""},
        {"no bad words here", "no bad words here"},
        {"Fuck you", "**** you"},
        {"shitshit", "********"},
        {"fuckshit and BITCH!", "******** and *****!"},
        {"Grüße fuck Ærø", "Grüße **** Ærø"},
        {"nigger", "******"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(censorText(c.text), c.censored) << c.text;
        EXPECT_FALSE(containsBannedWord(censorText(c.text))) << c.text;
    }
}
