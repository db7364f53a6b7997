#pragma once
// The JSON value: null, array, object (members in ascending key order),
// string, double or 64-bit integer.
//
// A value takes 16 bytes. Numbers live in it; a string is a std::string of
// its own taken from a pool (so a short one, held in the string itself, costs
// no heap allocation); an array's elements and an object's members each sit
// in one block. A parsed tree takes its strings and blocks from the reader's
// slabs instead (see SlabHeap), in the order it was read. Values hold no
// pointer into themselves, so blocks of them are moved as bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

class Data2 {
public:
    // Type codes as callers test them.
    enum class Type : int { Null = 0, Array = 1, Object = 2, String = 3, Double = 4, Int = 5 };
    struct Member;

    // The elements of an array value, by index.
    class Array {
    public:
        using value_type = Data2;
        using const_iterator = const Data2*;
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        const Data2* begin() const { return items_; }
        const Data2* end() const { return items_ + size_; }
        const Data2* data() const { return items_; }
        const Data2& operator[](size_t index) const { return items_[index]; }
        const Data2& front() const { return items_[0]; }
        const Data2& back() const { return items_[size_ - 1]; }

    private:
        friend class Data2;
        friend class JsonParser;
        uint8_t type_;
        uint8_t capacityLog_;  // 0: the block holds exactly size_; else 2^capacityLog_ entries
        uint8_t slab_;         // the block (or string) came from a reader's slab
        uint8_t unused_;
        uint32_t size_;
        Data2* items_;
    };

    // The members of an object value in ascending key order (byte-wise), each
    // key once; visited like a map's entries (`first` the key, `second` the value).
    class Object {
    public:
        using value_type = Member;
        using const_iterator = const Member*;
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        const Member* begin() const { return items_; }
        const Member* end() const;
        // The member of the key, or end().
        const Member* find(std::string_view key) const;
        size_t count(std::string_view key) const { return find(key) != end() ? 1 : 0; }
        bool contains(std::string_view key) const { return count(key) != 0; }

    private:
        friend class Data2;
        friend class JsonParser;
        uint8_t type_;
        uint8_t capacityLog_;
        uint8_t slab_;
        uint8_t unused_;
        uint32_t size_;
        Member* items_;
    };

    Data2() noexcept { scalar_ = Scalar{uint8_t(Type::Null), 0, 0, 0, 0, {0}}; }
    explicit Data2(int64_t value) noexcept { scalar_ = Scalar{uint8_t(Type::Int), 0, 0, 0, 0, {value}}; }
    explicit Data2(double value) noexcept;
    explicit Data2(std::string value);
    Data2(const Data2& other);
    Data2(Data2&& other) noexcept : scalar_(other.scalar_) { other.scalar_.type_ = uint8_t(Type::Null); }
    Data2& operator=(const Data2& other);
    Data2& operator=(Data2&& other) noexcept;
    ~Data2() {
        if (type_() != Type::Null && type_() < Type::Double) release();
    }

    Type type() const { return type_(); }
    bool isNull() const { return type_() == Type::Null; }

    // Resets to null and parses the JSON text into this value (true and false
    // become the integers 1 and 0). Invalid text leaves null and gives false.
    bool parse(std::string_view json);
    // Reads the whole file by name and location code (0 bundle, 1 documents,
    // 2 absolute path), resets to null and parses it. A file that cannot be
    // read leaves null.
    bool loadFile(std::string_view name, int location);

    // The member of a key, created as null when missing. A value that is not
    // an object first becomes an empty object. Adding a member may move the
    // others, like an array's elements.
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

    void setNull();
    void setInt(int64_t value);
    void setDouble(double value);
    void setString(std::string value);

    bool operator==(const Data2& other) const;

private:
    friend class JsonParser;

    // The fields every representation starts with, then its payload.
    struct Scalar {
        uint8_t type_;
        uint8_t capacityLog_;
        uint8_t slab_;
        uint8_t unused_;
        uint32_t size_;
        union {
            int64_t i;
            double d;
            std::string* s;
        };
    };

    Type type_() const { return Type(scalar_.type_); }
    // Frees what a string, array or object holds; leaves the fields as they are.
    void release() noexcept;
    static void prefetchPointees(const Data2* items, uint32_t size, uint32_t from, uint32_t count);
    static void prefetchPointees(const Member* items, uint32_t size, uint32_t from, uint32_t count);
    void copyFrom(const Data2& other);
    // The shared empty array or object.
    static const Data2& emptyOf(Type type);
    // Frees what the value holds and makes it an empty value of the type.
    void reset(Type type);

    // Strings come from a pool. Blocks of exactly their size (as parsing and
    // copying make them, capacityLog_ 0) come from pools by size class when
    // small and from malloc otherwise; blocks that grow (capacityLog_ above 0)
    // from malloc.
    static void* newBlock(size_t bytes);
    static void deleteBlock(void* block, size_t bytes) noexcept;
    template <class T>
    static T* copyBlock(const T* from, uint32_t n);
    // Destroys the items and frees their block.
    template <class T>
    static void destroyBlock(T* items, uint32_t size, uint8_t capacityLog, bool slab) noexcept;
    static std::string* newString(std::string_view text);
    static std::string* newString(std::string&& text);
    static void deleteString(std::string* s) noexcept;
    static size_t capacityOf(uint8_t capacityLog, uint32_t size) {
        return capacityLog == 0 ? size : size_t(1) << capacityLog;
    }
    // Frees a block of exactly `bytes` made by newBlock or a reader's slab.
    static void freeExactBlock(void* block, size_t bytes, bool slab) noexcept;
    // Adopts a block of exactly `count` elements or members.
    void adoptElements(Data2* items, uint32_t count);
    void adoptMembers(Member* items, uint32_t count);

    union {
        Scalar scalar_;
        Array array_;
        Object object_;
    };
};

struct Data2::Member {
    std::string first;  // the key
    Data2 second;       // the value
};

inline const Data2::Member* Data2::Object::end() const { return items_ + size_; }

}  // namespace keld
