#pragma once
// A request's parameters as one short typed text, in wire order:
// "250=true; 248={\"ver\"=\"1.0\", b255=b4}; 235=i-1". Bytes carry "b", ints
// "i", byte and int arrays "b[...]" and "i[...]", string arrays plain
// "[...]", dictionaries "D{...}"; the null object is "null".

#include <string>

#include "relay/common/Dictionary.h"
#include "relay/common/OperationRequest.h"
#include "relay/common/ValueObject.h"

namespace relay_request_text {

inline std::string narrow(const RelayKit::Common::RelayString& s) {
    std::string out;
    for (unsigned int i = 0; i < s.length(); ++i) out += static_cast<char>(s.data()[i]);
    return out;
}

std::string of(const RelayKit::Common::Object& o);

inline std::string tableOf(const RelayKit::Common::Hashtable& t) {
    std::string out = "{";
    for (unsigned int i = 0; i < t.getSize(); ++i) {
        if (i) out += ", ";
        out += of(t.keys()[i]) + "=" + of(t[i]);
    }
    return out + "}";
}

template <class T>
std::string listOf(const void* data, int size, const char* prefix) {
    std::string out = std::string(prefix) + "[";
    const auto* items = static_cast<const T*>(data);
    for (int i = 0; i < size; ++i) {
        if (i) out += ", ";
        if constexpr (std::is_same_v<T, RelayKit::Common::RelayString>)
            out += "\"" + narrow(items[i]) + "\"";
        else if constexpr (std::is_same_v<T, bool>)
            out += items[i] ? "true" : "false";
        else
            out += std::to_string(static_cast<long long>(items[i]));
    }
    return out + "]";
}

inline std::string of(const RelayKit::Common::Object& o) {
    namespace TC = RelayKit::Common::TypeCode;
    const void* d = o.getData();
    if (o.getDimensions() == 1) {
        switch (o.getType()) {
            case TC::BYTE: return listOf<RelayKit::Common::nByte>(d, o.getSize(), "b");
            case TC::INTEGER: return listOf<int>(d, o.getSize(), "i");
            case TC::BOOLEAN: return listOf<bool>(d, o.getSize(), "o");
            case TC::STRING: return listOf<RelayKit::Common::RelayString>(d, o.getSize(), "");
            default: return "?array";
        }
    }
    if (o.getDimensions() != 0) return "?dims";
    switch (o.getType()) {
        case TC::EG_NULL: return "null";
        case TC::BYTE: return "b" + std::to_string(*static_cast<const RelayKit::Common::nByte*>(d));
        case TC::INTEGER: return "i" + std::to_string(*static_cast<const int*>(d));
        case TC::BOOLEAN: return *static_cast<const bool*>(d) ? "true" : "false";
        case TC::STRING: return "\"" + narrow(*static_cast<const RelayKit::Common::RelayString*>(d)) + "\"";
        case TC::HASHTABLE: return tableOf(*static_cast<const RelayKit::Common::Hashtable*>(d));
        case TC::DICTIONARY:
            return "D" + tableOf(static_cast<const RelayKit::Common::DictionaryBase*>(d)->getHashtable());
        default: return "?" + std::to_string(o.getType());
    }
}

inline std::string parametersOf(const RelayKit::Common::OperationRequest& request) {
    const auto& p = request.parameters();
    std::string out;
    for (unsigned int i = 0; i < p.getSize(); ++i) {
        if (i) out += "; ";
        const auto key = RelayKit::Common::ValueObject<RelayKit::Common::nByte>(p.keys()[i]).getValueCopy();
        out += std::to_string(key) + "=" + of(p.getHashtable()[i]);
    }
    return out;
}

}  // namespace relay_request_text
