#pragma once
// Reader for the markup subset of data files, side files and layouts:
// elements, attributes (as keyed children), text, CDATA, comments, the five
// entities and numeric character references; <?...?> and DOCTYPE are skipped.

#include <string_view>

namespace keld {

class Data;

class MarkupParser {
public:
    // Deepest element nesting accepted (the root element is level 1).
    static constexpr int kMaxDepth = 256;

    // Fills target from the markup up to its first zero byte. All or nothing:
    // on any error target is left empty and false is returned.
    static bool parse(Data& target, std::string_view markup);

private:
    class Reader;
};

}  // namespace keld
