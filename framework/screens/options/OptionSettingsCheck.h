#pragma once
// The player's settings come from the save store (cloud copies included),
// which anyone can edit. After every profile load this check reads the
// stored text of each setting the options edit and puts one whose text is
// not a whole valid value back to its default, with one log line naming the
// key, the section and the text. A "data" value that does not unpack is the
// profile's own business (kept aside, defaults used): the check leaves it.

#include <string>
#include <string_view>

#include "engine/data/Profile.h"

namespace keld {

class OptionSettingsCheck : public ProfileExtension {
public:
    void afterLoad(Profile& profile) override;

    // Whether the text is a whole value the setting accepts (the quality
    // keys by their name after the machine-type prefix).
    static bool isValidSetting(std::string_view key, std::string_view text);
};

// Registers the check with the profiles once; later calls do nothing.
void installOptionSettingsCheck();
// Takes it off again (tests, a program shutting down).
void removeOptionSettingsCheck();

}  // namespace keld
