#include "engine/data/Data2.h"

#include "engine/core/os/MemoryPool.h"
#include "engine/core/os/SlabHeap.h"
#include "engine/data/JsonParser.h"
#include "engine/data/JsonWriter.h"
#include "engine/files/KeldReadFile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace keld {

namespace {

const std::string& emptyString() {
    static const std::string* s = new std::string();
    return *s;
}

MemoryPool& stringPool() {
    static auto* pool = new MemoryPool("Data2StringPool", sizeof(std::string), 1024, 4096, alignof(std::string));
    return *pool;
}

// Smallest power of two of at least `n` (and at least 4) as its exponent.
uint8_t capacityLogFor(size_t n) { return uint8_t(std::bit_width(std::max<size_t>(n, 4) - 1)); }

// The comparison of keys: byte-wise, like std::string's.
bool keyLess(const std::string& a, std::string_view b) { return std::string_view(a) < b; }

// Size classes of the pooled blocks.
constexpr size_t kBlockClasses[] = {64, 128, 256, 512, 1024};
constexpr int kClassCount = 5;

int blockClass(size_t bytes) {
    for (int c = 0; c < kClassCount; ++c) {
        if (bytes <= kBlockClasses[c]) return c;
    }
    return -1;
}

MemoryPool& blockPool(int sizeClass) {
    static MemoryPool* const pools[kClassCount] = {
        new MemoryPool("Data2BlockPool64", 64, 1024, 1024), new MemoryPool("Data2BlockPool128", 128, 512, 512),
        new MemoryPool("Data2BlockPool256", 256, 256, 256), new MemoryPool("Data2BlockPool512", 512, 128, 128),
        new MemoryPool("Data2BlockPool1024", 1024, 64, 64)};
    return *pools[sizeClass];
}

}  // namespace

void* Data2::newBlock(size_t bytes) {
    const int sizeClass = blockClass(bytes);
    if (sizeClass >= 0) return blockPool(sizeClass).allocate();
    void* block = std::malloc(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

void Data2::deleteBlock(void* block, size_t bytes) noexcept {
    const int sizeClass = blockClass(bytes);
    if (sizeClass >= 0) blockPool(sizeClass).release(block);
    else std::free(block);
}

std::string* Data2::newString(std::string_view text) { return new (stringPool().allocate()) std::string(text); }

std::string* Data2::newString(std::string&& text) { return new (stringPool().allocate()) std::string(std::move(text)); }

void Data2::freeExactBlock(void* block, size_t bytes, bool slab) noexcept {
    if (slab) SlabHeap::give(block);
    else if (bytes != 0) deleteBlock(block, bytes);
}

void Data2::deleteString(std::string* s) noexcept {
    s->~basic_string();
    stringPool().release(s);
}

Data2::Data2(double value) noexcept {
    scalar_ = Scalar{uint8_t(Type::Double), 0, 0, 0, 0, {0}};
    scalar_.d = value;
}

Data2::Data2(std::string value) {
    scalar_ = Scalar{uint8_t(Type::Null), 0, 0, 0, 0, {0}};
    scalar_.s = newString(std::move(value));
    scalar_.type_ = uint8_t(Type::String);
}

Data2::Data2(const Data2& other) {
    scalar_ = Scalar{uint8_t(Type::Null), 0, 0, 0, 0, {0}};
    copyFrom(other);
}

Data2& Data2::operator=(const Data2& other) {
    if (this != &other) {
        Data2 copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Data2& Data2::operator=(Data2&& other) noexcept {
    if (this != &other) {
        // The other value may live inside this one: take it before freeing.
        const Scalar taken = other.scalar_;
        other.scalar_.type_ = uint8_t(Type::Null);
        if (type_() != Type::Null && type_() < Type::Double) release();
        scalar_ = taken;
    }
    return *this;
}

// What the values of a block point at (strings, blocks) lies far apart in
// memory: freeing fetches it a few values ahead.
constexpr uint32_t kPrefetchAhead = 6;

void Data2::prefetchPointees(const Data2* items, uint32_t size, uint32_t from, uint32_t count) {
    for (uint32_t k = from; k < size && k < from + count; ++k) {
        if (items[k].type_() != Type::Null && items[k].type_() < Type::Double) __builtin_prefetch(items[k].scalar_.s);
    }
}

void Data2::prefetchPointees(const Member* items, uint32_t size, uint32_t from, uint32_t count) {
    for (uint32_t k = from; k < size && k < from + count; ++k) {
        const Data2& value = items[k].second;
        if (value.type_() != Type::Null && value.type_() < Type::Double) __builtin_prefetch(value.scalar_.s);
    }
}

template <class T>
void Data2::destroyBlock(T* items, uint32_t size, uint8_t capacityLog, bool slab) noexcept {
    prefetchPointees(items, size, 0, kPrefetchAhead);
    for (uint32_t k = 0; k < size; ++k) {
        prefetchPointees(items, size, k + kPrefetchAhead, 1);
        items[k].~T();
    }
    if (capacityLog != 0) std::free(items);
    else freeExactBlock(items, size * sizeof(T), slab);
}

void Data2::release() noexcept {
    switch (type_()) {
    case Type::String:
        if (scalar_.slab_) {
            scalar_.s->~basic_string();
            SlabHeap::give(scalar_.s);
        } else {
            deleteString(scalar_.s);
        }
        break;
    case Type::Array:
        destroyBlock(array_.items_, array_.size_, array_.capacityLog_, array_.slab_);
        break;
    case Type::Object:
        destroyBlock(object_.items_, object_.size_, object_.capacityLog_, object_.slab_);
        break;
    default:
        break;
    }
}

void Data2::reset(Type type) {
    if (type_() != Type::Null && type_() < Type::Double) release();
    scalar_ = Scalar{uint8_t(type), 0, 0, 0, 0, {0}};
    if (type == Type::Array) array_.items_ = nullptr;
    if (type == Type::Object) object_.items_ = nullptr;
}

void Data2::adoptElements(Data2* items, uint32_t count) {
    reset(Type::Array);
    array_.items_ = items;
    array_.size_ = count;
}

void Data2::adoptMembers(Member* items, uint32_t count) {
    reset(Type::Object);
    object_.items_ = items;
    object_.size_ = count;
}

// A block of exactly `n` copies of the items (null for none).
template <class T>
T* Data2::copyBlock(const T* from, uint32_t n) {
    if (n == 0) return nullptr;
    auto* items = static_cast<T*>(newBlock(n * sizeof(T)));
    uint32_t made = 0;
    try {
        for (; made < n; ++made) new (items + made) T(from[made]);
    } catch (...) {
        for (uint32_t k = 0; k < made; ++k) items[k].~T();
        deleteBlock(items, n * sizeof(T));
        throw;
    }
    return items;
}

void Data2::copyFrom(const Data2& other) {
    // This value is null.
    switch (other.type_()) {
    case Type::String:
        scalar_.s = newString(std::string_view(*other.scalar_.s));
        scalar_.type_ = uint8_t(Type::String);
        break;
    case Type::Array:
        adoptElements(copyBlock(other.array_.items_, other.array_.size_), other.array_.size_);
        break;
    case Type::Object:
        adoptMembers(copyBlock(other.object_.items_, other.object_.size_), other.object_.size_);
        break;
    default:
        scalar_ = other.scalar_;
        break;
    }
}

bool Data2::parse(std::string_view json) {
    return JsonParser::parse(*this, json);
}

bool Data2::loadFile(std::string_view name, int location) {
    setNull();
    KeldReadFile file(std::string(name), location);
    if (file.failed) return false;
    return parse(std::string_view(reinterpret_cast<const char*>(file.bytes), size_t(file.length)));
}

const Data2::Member* Data2::Object::find(std::string_view key) const {
    const Member* at = std::lower_bound(begin(), end(), key, [](const Member& m, std::string_view k) {
        return keyLess(m.first, k);
    });
    return at != end() && at->first == key ? at : end();
}

Data2& Data2::member(std::string_view key) {
    if (type_() != Type::Object) reset(Type::Object);
    Object& object = object_;
    Member* at = std::lower_bound(object.items_, object.items_ + object.size_, key,
                                  [](const Member& m, std::string_view k) { return keyLess(m.first, k); });
    const size_t index = size_t(at - object.items_);
    if (at != object.items_ + object.size_ && at->first == key) return at->second;

    const size_t size = object.size_;
    if (size >= size_t(UINT32_MAX)) throw std::length_error("Data2 object too large");
    if (size == capacityOf(object.capacityLog_, object.size_)) {
        // Move into a block twice the size, leaving a gap at the key's place.
        const uint8_t log = capacityLogFor(size + 1);
        auto* items = static_cast<Member*>(std::malloc((size_t(1) << log) * sizeof(Member)));
        if (!items) throw std::bad_alloc();
        try {
            new (items + index) Member{std::string(key), Data2()};
        } catch (...) {
            std::free(items);
            throw;
        }
        for (size_t k = 0; k < size; ++k) {
            new (items + (k < index ? k : k + 1)) Member(std::move(object.items_[k]));
            object.items_[k].~Member();
        }
        if (object.capacityLog_ != 0) std::free(object.items_);
        else freeExactBlock(object.items_, size * sizeof(Member), object.slab_);
        object.items_ = items;
        object.capacityLog_ = log;
        object.slab_ = 0;
    } else {
        // Shift the later members up by one.
        Member* items = object.items_;
        Member fresh{std::string(key), Data2()};
        if (index == size) {
            new (items + size) Member(std::move(fresh));
        } else {
            new (items + size) Member(std::move(items[size - 1]));
            for (size_t k = size - 1; k > index; --k) items[k] = std::move(items[k - 1]);
            items[index] = std::move(fresh);
        }
    }
    ++object.size_;
    return object.items_[index].second;
}

const Data2* Data2::find(std::string_view key) const {
    if (type_() != Type::Object) return nullptr;
    const Member* at = object_.find(key);
    return at != object_.end() ? &at->second : nullptr;
}

const std::string* Data2::findString(std::string_view key) const {
    const Data2* m = find(key);
    return m && m->type_() == Type::String ? m->scalar_.s : nullptr;
}

Data2& Data2::element(int index) {
    if (type_() != Type::Array) reset(Type::Array);
    Array& array = array_;
    const size_t at = size_t(std::max(index, 0));
    if (at < array.size_) return array.items_[at];
    if (at >= size_t(INT32_MAX)) throw std::length_error("Data2 array too large");
    if (at + 1 > capacityOf(array.capacityLog_, array.size_)) {
        const uint8_t log = capacityLogFor(at + 1);
        const size_t bytes = (size_t(1) << log) * sizeof(Data2);
        // Values move as bytes: they hold no pointer into themselves.
        void* grown = nullptr;
        if (array.capacityLog_ != 0 || array.size_ == 0) {
            grown = std::realloc(static_cast<void*>(array.items_), bytes);
            if (!grown) throw std::bad_alloc();
        } else {
            grown = std::malloc(bytes);
            if (!grown) throw std::bad_alloc();
            std::memcpy(grown, static_cast<const void*>(array.items_), array.size_ * sizeof(Data2));
            freeExactBlock(array.items_, array.size_ * sizeof(Data2), array.slab_);
        }
        array.items_ = static_cast<Data2*>(grown);
        array.capacityLog_ = log;
        array.slab_ = 0;
    }
    for (size_t k = array.size_; k <= at; ++k) new (array.items_ + k) Data2();
    array.size_ = uint32_t(at + 1);
    return array.items_[at];
}

const Data2* Data2::elementAt(int index) const {
    if (type_() != Type::Array || index < 0 || size_t(index) >= array_.size_) return nullptr;
    return &array_.items_[index];
}

int Data2::size() const {
    return type_() == Type::Array ? int(std::min<size_t>(array_.size_, size_t(INT32_MAX))) : 0;
}

std::string Data2::toString(int precision) const {
    switch (type()) {
    case Type::String:
        return *scalar_.s;
    case Type::Int:
        return std::to_string(scalar_.i);
    case Type::Double: {
        const double d = scalar_.d;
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
    if (type_() == Type::Int) return scalar_.i;
    if (type_() == Type::Double) {
        // Truncate toward zero, held inside the 64-bit range.
        const double d = scalar_.d;
        if (std::isnan(d)) return 0;
        if (d >= 9223372036854775807.0) return INT64_MAX;
        if (d <= -9223372036854775808.0) return INT64_MIN;
        return int64_t(d);
    }
    return 0;
}

double Data2::doubleValue() const {
    if (type_() == Type::Double) return scalar_.d;
    if (type_() == Type::Int) return double(scalar_.i);
    return 0.0;
}

const std::string& Data2::stringValue() const {
    return type_() == Type::String ? *scalar_.s : emptyString();
}

const Data2& Data2::emptyOf(Type type) {
    // Made on first use and never freed, like the other shared empties.
    static const Data2* const empties[] = {nullptr, [] {
        auto* value = new Data2;
        value->reset(Type::Array);
        return value;
    }(), [] {
        auto* value = new Data2;
        value->reset(Type::Object);
        return value;
    }()};
    return *empties[int(type)];
}

const Data2::Array& Data2::elements() const {
    return type_() == Type::Array ? array_ : emptyOf(Type::Array).array_;
}

const Data2::Object& Data2::members() const {
    return type_() == Type::Object ? object_ : emptyOf(Type::Object).object_;
}

void Data2::setNull() { reset(Type::Null); }

void Data2::setInt(int64_t value) {
    reset(Type::Int);
    scalar_.i = value;
}

void Data2::setDouble(double value) {
    reset(Type::Double);
    scalar_.d = value;
}

void Data2::setString(std::string value) {
    if (type_() == Type::String) {
        *scalar_.s = std::move(value);
        return;
    }
    std::string* s = newString(std::move(value));
    reset(Type::Null);
    scalar_.s = s;
    scalar_.type_ = uint8_t(Type::String);
}

bool Data2::operator==(const Data2& other) const {
    if (type_() != other.type_()) return false;
    switch (type_()) {
    case Type::Null:
        return true;
    case Type::Int:
        return scalar_.i == other.scalar_.i;
    case Type::Double:
        return scalar_.d == other.scalar_.d;
    case Type::String:
        return *scalar_.s == *other.scalar_.s;
    case Type::Array:
        return std::equal(array_.begin(), array_.end(), other.array_.begin(), other.array_.end());
    case Type::Object:
        return std::equal(object_.begin(), object_.end(), other.object_.begin(), other.object_.end(),
                          [](const Member& a, const Member& b) { return a.first == b.first && a.second == b.second; });
    }
    return false;
}

}  // namespace keld
