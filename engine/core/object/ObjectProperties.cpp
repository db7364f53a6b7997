// Saving and loading an object's saved properties and named children.
#include <charconv>
#include <map>

#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "engine/core/string/Strings.h"
#include "engine/core/string/TextParse.h"

namespace keld {

namespace {

// Children nest as deep as the object graph; a cycle must not recurse forever.
constexpr int kMaxChildDepth = 16;
thread_local int serializeDepth = 0;
thread_local int deserializeDepth = 0;

class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    bool tooDeep() const { return depth_ > kMaxChildDepth; }

private:
    int& depth_;
};

// Enough digits that the text reads back as the same value.
std::string valueText(const Property& p) {
    switch (p.type()) {
        case PropertyType::Int:
            return intToString(p.intValue());
        case PropertyType::Int64:
            return int64ToString(p.int64Value());
        case PropertyType::Float:
            return formatString("%.9g", static_cast<double>(p.floatValue()));
        case PropertyType::Double:
            return formatString("%.17g", p.doubleValue());
        case PropertyType::String:
            return p.stringValue();
        case PropertyType::BigNumber:
            return p.bigNumberValue().toString();
        case PropertyType::Untyped:
        case PropertyType::Object:
            break;
    }
    return {};
}

}  // namespace

bool Object::assignFromText(const std::shared_ptr<Property>& p, std::string_view text) {
    switch (p->type_) {
        case PropertyType::Int:
            return assign<int32_t>(p, toInt(text), false);
        case PropertyType::Int64: {
            int64_t v = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            if (r.ec != std::errc()) return false;
            return assign<int64_t>(p, v, false);
        }
        case PropertyType::Float:
            return assign<float>(p, toFloat(text), false);
        case PropertyType::Double:
            return assign<double>(p, toDouble(text), false);
        case PropertyType::String:
            return assign<std::string>(p, std::string(text), false);
        case PropertyType::BigNumber: {
            BigNumber v;
            if (!BigNumber::fromString(text, v)) return false;
            return assign<BigNumber>(p, v, false);
        }
        case PropertyType::Untyped:
        case PropertyType::Object:
            break;
    }
    return false;
}

std::string Object::serializeProperties() const {
    DepthGuard depth(serializeDepth);
    if (depth.tooDeep() || !registry_) return packStringMap({});
    std::map<std::string, std::string> values;
    for (const Property* p : registry_->saved) {
        if (p->type_ != PropertyType::Untyped && p->type_ != PropertyType::Object) {
            values.emplace_hint(values.end(), p->name(), valueText(*p));
        }
    }
    for (const auto& child : registry_->children) {
        if (child.alive.get() && !values.count(child.name)) {
            values[child.name] = child.object->serializeProperties();
        }
    }
    return packStringMap(values);
}

void Object::deserializeProperties(std::string_view packed) {
    DepthGuard depth(deserializeDepth);
    if (depth.tooDeep() || !registry_) return;
    const std::map<std::string, std::string> values = unpackStringMap(packed);
    Reference self(this);
    for (const auto& [name, text] : values) {
        if (!self.get()) return;
        if (auto p = lookupShared(name)) {
            if (p->isSaved()) {
                assignFromText(p, text);
                continue;
            }
        }
        Object* child = nullptr;
        for (const auto& c : registry_->children) {
            if (c.name == name && c.alive.get()) child = c.object;
        }
        if (child) child->deserializeProperties(text);
    }
}

}  // namespace keld
