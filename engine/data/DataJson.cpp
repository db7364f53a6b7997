// Data::fromJson: a JSON document as a markup tree.
#include "engine/data/Data.h"
#include "engine/data/Data2.h"
#include "engine/data/DataText.h"

#include <climits>
#include <cmath>

namespace keld {

class DataJsonBuilder {
public:
    static void fill(Data& node, const Data2& value, bool insideArray) {
        switch (value.type()) {
        case Data2::Type::Null:
            break;
        case Data2::Type::String:
            node.setText(value.stringValue());
            break;
        case Data2::Type::Int: {
            int64_t i = value.intValue();
            int clamped = i > INT_MAX ? INT_MAX : i < INT_MIN ? INT_MIN : int(i);
            node.setTextAndNumbers(std::to_string(i), clamped, double(i));
            break;
        }
        case Data2::Type::Double: {
            double d = value.doubleValue();
            std::string text;
            datatext::appendDouble(text, d);
            int i = 0;
            if (std::isfinite(d)) {
                double t = std::trunc(d);
                i = t >= double(INT_MAX) ? INT_MAX : t <= double(INT_MIN) ? INT_MIN : int(t);
            }
            node.setTextAndNumbers(std::move(text), i, d);
            break;
        }
        case Data2::Type::Object:
            for (const auto& [key, member] : value.members()) fill(node.child(key), member, false);
            break;
        case Data2::Type::Array:
            // The occurrences of this node hold the elements; an array directly
            // inside an array has no place of its own and stays empty.
            if (insideArray) break;
            for (size_t k = 0; k < value.elements().size(); ++k) {
                Data& target = k == 0 ? node : node.addElement();
                fill(target, value.elements()[k], true);
            }
            break;
        }
    }
};

bool Data::fromJson(std::string_view json) {
    // The text may be this node's own: it is read before the node is cleared.
    Data2 value;
    const bool ok = value.parse(json);
    clear();
    if (ok) DataJsonBuilder::fill(*this, value, false);
    return ok;
}

}  // namespace keld
