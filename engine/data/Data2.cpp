#include "engine/data/Data2.h"

#include "engine/data/JsonParser.h"
#include "engine/data/JsonWriter.h"
#include "engine/files/KeldReadFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace keld {

namespace {

const std::string& emptyString() {
    static const std::string* s = new std::string();
    return *s;
}

}  // namespace

bool Data2::parse(std::string_view json) {
    return JsonParser::parse(*this, json);
}

bool Data2::loadFile(std::string_view name, int location) {
    setNull();
    KeldReadFile file(std::string(name), location);
    if (file.failed) return false;
    return parse(std::string_view(reinterpret_cast<const char*>(file.bytes), size_t(file.length)));
}

Data2& Data2::member(std::string_view key) {
    if (type() != Type::Object) value_.emplace<Object>();
    auto& object = std::get<Object>(value_);
    auto it = object.lower_bound(key);
    if (it == object.end() || it->first != key) it = object.emplace_hint(it, std::string(key), Data2());
    return it->second;
}

const Data2* Data2::find(std::string_view key) const {
    const auto* object = std::get_if<Object>(&value_);
    if (!object) return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &it->second;
}

const std::string* Data2::findString(std::string_view key) const {
    const Data2* m = find(key);
    return m ? std::get_if<std::string>(&m->value_) : nullptr;
}

Data2& Data2::element(int index) {
    if (type() != Type::Array) value_.emplace<Array>();
    auto& array = std::get<Array>(value_);
    size_t at = size_t(std::max(index, 0));
    if (array.size() <= at) array.resize(at + 1);
    return array[at];
}

const Data2* Data2::elementAt(int index) const {
    const auto* array = std::get_if<Array>(&value_);
    if (!array || index < 0 || size_t(index) >= array->size()) return nullptr;
    return &(*array)[size_t(index)];
}

int Data2::size() const {
    const auto* array = std::get_if<Array>(&value_);
    return array ? int(std::min<size_t>(array->size(), size_t(INT32_MAX))) : 0;
}

std::string Data2::toString(int precision) const {
    switch (type()) {
    case Type::String:
        return std::get<std::string>(value_);
    case Type::Int:
        return std::to_string(std::get<int64_t>(value_));
    case Type::Double: {
        double d = std::get<double>(value_);
        if (!std::isfinite(d)) return std::isnan(d) ? "nan" : (d < 0 ? "-inf" : "inf");
        // Fixed notation of the largest double needs 309 digits before the point.
        precision = std::clamp(precision, 0, 64);
        char buffer[400];
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed, precision);
        return ec == std::errc() ? std::string(buffer, ptr) : std::string();
    }
    default:
        return {};
    }
}

std::string Data2::toJson() const {
    return writeJson(*this);
}

int64_t Data2::intValue() const {
    if (const auto* i = std::get_if<int64_t>(&value_)) return *i;
    if (const auto* d = std::get_if<double>(&value_)) {
        // Truncate toward zero, held inside the 64-bit range.
        if (std::isnan(*d)) return 0;
        if (*d >= 9223372036854775807.0) return INT64_MAX;
        if (*d <= -9223372036854775808.0) return INT64_MIN;
        return int64_t(*d);
    }
    return 0;
}

double Data2::doubleValue() const {
    if (const auto* d = std::get_if<double>(&value_)) return *d;
    if (const auto* i = std::get_if<int64_t>(&value_)) return double(*i);
    return 0.0;
}

const std::string& Data2::stringValue() const {
    const auto* s = std::get_if<std::string>(&value_);
    return s ? *s : emptyString();
}

const Data2::Array& Data2::elements() const {
    static const Array* empty = new Array();
    const auto* array = std::get_if<Array>(&value_);
    return array ? *array : *empty;
}

const Data2::Object& Data2::members() const {
    static const Object* empty = new Object();
    const auto* object = std::get_if<Object>(&value_);
    return object ? *object : *empty;
}

}  // namespace keld
