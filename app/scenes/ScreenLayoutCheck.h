#pragma once
// What a person would call broken in the screens' layout, read from the
// display list: a text quad of an open window drawn outside the window, a
// list's viewport reaching past its window, a key cap off the screen or
// outside its window, a cap's letters off the cap. Each finding is one line
// naming the window and the text; none when all is well.

#include <string>
#include <vector>

namespace keld {
class UILayer2D;
}  // namespace keld

namespace keld::app {

std::vector<std::string> screenLayoutProblems(const std::vector<UILayer2D*>& layers);

}  // namespace keld::app
