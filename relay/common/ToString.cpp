#include "relay/common/ToString.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

#include "relay/common/RelayString.h"

namespace RelayKit::Common {

ToString::~ToString() = default;

RelayString ToString::typeToString() const {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(*this).name();
    std::free(demangled);
    for (const char* word : {"class ", "struct ", "union ", "enum "}) {
        for (size_t at; (at = name.find(word)) != std::string::npos;) name.erase(at, std::strlen(word));
    }
    RelayString out(L"(");
    out += RelayString(name.c_str());
    out += L")";
    return out;
}

RelayString ToString::toString(bool withTypes) const {
    RelayString out;
    toString(out, withTypes);
    return out;
}

}  // namespace RelayKit::Common
