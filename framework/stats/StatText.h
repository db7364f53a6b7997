#pragma once
// Fills stat placeholders (prefix + name + suffix) in a description with the
// stats' current values: one decimal before an 's' or before " xx/" (a rate),
// times 100 without decimals before a '%', a whole number otherwise.

#include <map>
#include <string>
#include <string_view>

#include "framework/stats/IStats.h"

namespace keld {

// Stats are taken in name order. Text a replacement wrote is never searched
// again, by its own stat or a later one, so the result holds at most 63
// bytes per byte of the text; an empty placeholder matches nothing.
std::string fillStatPlaceholders(const std::map<std::string, float*, StatNameLess>& stats, std::string_view text,
                                 std::string_view prefix, std::string_view suffix);

}  // namespace keld
