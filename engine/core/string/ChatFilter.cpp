#include "engine/core/string/ChatFilter.h"

#include <string_view>
#include <vector>

namespace keld {

namespace {

// Lower case, ASCII letters only. Words that commonly sit inside harmless ones
// are left out, since a match anywhere in the text counts.
constexpr std::string_view kBuiltInWords[] = {
    "fuck", "shit", "cunt", "asshole", "bitch", "bastard", "nigger", "nigga", "faggot",
    "whore", "slut", "wanker", "twat", "dickhead", "cocksucker",
};

const std::vector<std::string>& bannedWords() {
    static const std::vector<std::string>* words =
        new std::vector<std::string>(std::begin(kBuiltInWords), std::end(kBuiltInWords));
    return *words;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCased(const std::string& text) {
    std::string lower(text);
    for (char& c : lower) c = lowerAscii(c);
    return lower;
}

}  // namespace

void initChatWordFilter() { bannedWords(); }

bool containsBannedWord(const std::string& text) {
    const std::string lower = lowerCased(text);
    for (const std::string& word : bannedWords())
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

std::string censorText(const std::string& text) {
    const std::string lower = lowerCased(text);
    std::string result(text);
    // Marks every occurrence, overlapping ones included, on the original bytes.
    for (const std::string& word : bannedWords()) {
        for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1))
            result.replace(at, word.size(), word.size(), '*');
    }
    return result;
}

}  // namespace keld
