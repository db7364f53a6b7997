#pragma once
// Reader for JSON text (RFC 8259) into Data2 values and Data trees.
//
// Decisions for input outside the grammar's happy path: a leading byte-order
// mark is skipped; invalid UTF-8, trailing commas, comments and nesting deeper
// than kMaxDepth are errors; a duplicate key keeps the last value; a lone
// surrogate escape becomes U+FFFD; an integer beyond 64 bits becomes a double;
// a number beyond the double range becomes +-infinity (below it, 0).

#include <string_view>

namespace keld {

class Data;
class Data2;

class JsonParser {
public:
    static constexpr int kMaxDepth = 256;

    // All or nothing: on error out is null and false is returned.
    static bool parse(Data2& out, std::string_view json);

    // The document as a markup tree (Data::fromJson): objects become
    // children, arrays occurrences, scalars text (numbers keep their exact
    // value); an array directly inside an array gives an empty occurrence.
    // All or nothing: on error out is empty and false is returned.
    static bool parse(Data& out, std::string_view json);

private:
    class Data2Sink;
    class DataSink;
};

}  // namespace keld
