#pragma once
// The JSON value: null, array, object (members in ascending key order),
// string, double or 64-bit integer.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace keld {

class Data2 {
public:
    // Type codes as callers test them.
    enum class Type : int { Null = 0, Array = 1, Object = 2, String = 3, Double = 4, Int = 5 };
    using Array = std::vector<Data2>;
    using Object = std::map<std::string, Data2, std::less<>>;

    Data2() = default;
    explicit Data2(int64_t value) : value_(value) {}
    explicit Data2(double value) : value_(value) {}
    explicit Data2(std::string value) : value_(std::move(value)) {}

    Type type() const { return Type(value_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Resets to null and parses the JSON text into this value (true and false
    // become the integers 1 and 0). Invalid text leaves null and gives false.
    bool parse(std::string_view json);
    // Reads the whole file by name and location code (0 bundle, 1 documents,
    // 2 absolute path), resets to null and parses it. A file that cannot be
    // read leaves null.
    bool loadFile(std::string_view name, int location);

    // The member of a key, created as null when missing. A value that is not
    // an object first becomes an empty object.
    Data2& member(std::string_view key);
    // The member, or null when this is not an object or has no such member.
    const Data2* find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }
    // The member's string when this is an object and the member is a string.
    const std::string* findString(std::string_view key) const;

    // The array element, created (with the ones before it) as null when
    // missing. A value that is not an array first becomes an empty array.
    // Growing the array may move its elements, like a vector.
    Data2& element(int index);
    // The element, or null when missing or this is not an array.
    const Data2* elementAt(int index) const;
    // An array's highest index + 1; 0 for every other value.
    int size() const;

    // Text form of a scalar: the string itself, an integer in decimal, a
    // double in fixed notation with the given number of decimals; empty for
    // null, arrays and objects.
    std::string toString(int precision) const;
    // Compact JSON text; reads back to an equal value.
    std::string toJson() const;

    int64_t intValue() const;     // integer, or a double truncated; else 0
    double doubleValue() const;   // double or integer; else 0
    const std::string& stringValue() const;  // the string; else empty
    const Array& elements() const;  // empty unless an array
    const Object& members() const;  // empty unless an object

    void setNull() { value_ = std::monostate(); }
    void setInt(int64_t value) { value_ = value; }
    void setDouble(double value) { value_ = value; }
    void setString(std::string value) { value_ = std::move(value); }

    bool operator==(const Data2& other) const { return value_ == other.value_; }

private:
    friend class JsonParser;
    using Value = std::variant<std::monostate, Array, Object, std::string, double, int64_t>;
    Value value_;
};

}  // namespace keld
