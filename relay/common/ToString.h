#pragma once
// The root of the relay client's classes: every value can describe itself,
// with or without type names.

namespace RelayKit::Common {

class RelayString;

class ToString {
public:
    virtual ~ToString();
    // "(" the dynamic class's qualified name ")".
    virtual RelayString typeToString() const;
    // Appends the value's text to `out` and returns it.
    virtual RelayString& toString(RelayString& out, bool withTypes) const = 0;
    RelayString toString(bool withTypes = false) const;
};

class Base : public ToString {};

}  // namespace RelayKit::Common
