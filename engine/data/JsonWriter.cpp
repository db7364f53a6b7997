#include "engine/data/JsonWriter.h"

#include "engine/data/Data2.h"
#include "engine/data/DataText.h"

#include <charconv>

namespace keld {

namespace {

void appendString(std::string& out, const std::string& s) {
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : s) {
        unsigned char c = (unsigned char)ch;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            } else {
                out.push_back(char(c));
            }
        }
    }
    out.push_back('"');
}

}  // namespace

void appendJson(std::string& out, const Data2& value) {
    switch (value.type()) {
    case Data2::Type::Null:
        out += "null";
        break;
    case Data2::Type::Int: {
        char buffer[24];
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.intValue());
        out.append(buffer, ptr);
        break;
    }
    case Data2::Type::Double:
        datatext::appendDouble(out, value.doubleValue());
        break;
    case Data2::Type::String:
        appendString(out, value.stringValue());
        break;
    case Data2::Type::Array: {
        out.push_back('[');
        bool first = true;
        for (const Data2& e : value.elements()) {
            if (!first) out.push_back(',');
            first = false;
            appendJson(out, e);
        }
        out.push_back(']');
        break;
    }
    case Data2::Type::Object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, member] : value.members()) {
            if (!first) out.push_back(',');
            first = false;
            appendString(out, key);
            out.push_back(':');
            appendJson(out, member);
        }
        out.push_back('}');
        break;
    }
    }
}

std::string writeJson(const Data2& value) {
    std::string out;
    appendJson(out, value);
    return out;
}

}  // namespace keld
