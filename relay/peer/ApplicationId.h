#pragma once
// The shape of a relay application id: five groups of 8, 4, 4, 4 and 12
// hexadecimal digits joined by '-'. The server checks its argument with it and
// the game its build setting, so the two never disagree on what an id is.

#include <string>

namespace RelayKit::Transport {

bool isApplicationId(const std::string& text);

}  // namespace RelayKit::Transport
