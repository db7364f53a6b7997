// Data::fromJson: a JSON document as a markup tree, read straight into the
// tree's nodes.
#include "engine/data/Data.h"
#include "engine/data/JsonParser.h"

namespace keld {

bool Data::fromJson(std::string_view json) {
    return JsonParser::parse(*this, json);
}

}  // namespace keld
