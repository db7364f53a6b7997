#include "engine/data/JsonParser.h"

#include "engine/core/os/SlabHeap.h"
#include "engine/data/Data.h"
#include "engine/data/Data2.h"
#include "engine/data/DataText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace keld {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

constexpr uint64_t zeroBytes(uint64_t v) { return (v - kOnes) & ~v & kHighs; }
constexpr uint64_t bytesEqual(uint64_t v, uint8_t b) { return zeroBytes(v ^ (kOnes * b)); }
// Bytes that end a plain run of string text: the quote, a backslash, a
// control character or a byte of a multi-byte UTF-8 sequence.
static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");
constexpr uint64_t stringStops(uint64_t v) {
    return bytesEqual(v, '"') | bytesEqual(v, '\\') | ((v - kOnes * 0x20) & ~v & kHighs) | (v & kHighs);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The first eight bytes of a key (zeros past its end) as a number that
// orders like the bytes: keys whose numbers differ are in that order.
uint64_t keyPrefix(std::string_view key) {
    const size_t n = key.size();
    if (n >= 8) {
        uint64_t v;
        std::memcpy(&v, key.data(), 8);
        return __builtin_bswap64(v);
    }
    if (n == 0) return 0;
    // Built in a register: bytes stored to memory and read back as one word
    // would wait for the stores.
    uint64_t v = 0;
    for (size_t k = 0; k < n; ++k) v = v << 8 | (unsigned char)key[k];
    return v << (8 * (8 - n));
}

// Powers of ten a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads one JSON document and tells the sink what it finds, in order:
// null(), integer(), number(), string(), beginObject(), key(), endObject(),
// beginArray(), endArray(). The sink builds whatever it builds; a failed
// read leaves its building unfinished.
template <class Sink>
class Reader {
public:
    Reader(const char* begin, const char* end, Sink& sink) : p_(begin), end_(end), sink_(sink) {}

    bool document() {
        skipSpace();
        if (!value(0)) return false;
        skipSpace();
        return p_ == end_;
    }

private:
    void skipSpace() {
        // Most calls find no space: one test decides that.
        while (p_ < end_ && (unsigned char)*p_ <= ' ' && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
        }
    }
    bool literal(const char* word, size_t length) {
        if (size_t(end_ - p_) < length) return false;
        for (size_t k = 1; k < length; ++k) {
            if (p_[k] != word[k]) return false;
        }
        p_ += length;
        return true;
    }
    bool value(int depth);
    bool object(int depth);
    bool array(int depth);
    bool string(std::string_view& out);
    bool escapedString(const char* start, std::string_view& out);
    bool number();
    bool hex4(uint32_t& out);

    const char* p_;
    const char* end_;
    Sink& sink_;
    std::string scratch_;  // strings with escapes, decoded
};

template <class Sink>
bool Reader<Sink>::value(int depth) {
    if (p_ >= end_) return false;
    switch (*p_) {
    case '{':
        return object(depth);
    case '[':
        return array(depth);
    case '"': {
        ++p_;
        std::string_view s;
        if (!string(s)) return false;
        sink_.string(s);
        return true;
    }
    case 't':
        if (!literal("true", 4)) return false;
        sink_.integer(1);
        return true;
    case 'f':
        if (!literal("false", 5)) return false;
        sink_.integer(0);
        return true;
    case 'n':
        if (!literal("null", 4)) return false;
        sink_.null();
        return true;
    default:
        return number();
    }
}

template <class Sink>
bool Reader<Sink>::object(int depth) {
    if (depth >= JsonParser::kMaxDepth) return false;
    ++p_;
    sink_.beginObject();
    skipSpace();
    if (p_ < end_ && *p_ == '}') {
        ++p_;
        sink_.endObject();
        return true;
    }
    for (;;) {
        skipSpace();
        if (p_ >= end_ || *p_ != '"') return false;
        ++p_;
        std::string_view key;
        if (!string(key)) return false;
        sink_.key(key);
        skipSpace();
        if (p_ >= end_ || *p_ != ':') return false;
        ++p_;
        skipSpace();
        if (!value(depth + 1)) return false;
        skipSpace();
        if (p_ >= end_) return false;
        if (*p_ == ',') {
            ++p_;
            continue;
        }
        if (*p_ != '}') return false;
        ++p_;
        sink_.endObject();
        return true;
    }
}

template <class Sink>
bool Reader<Sink>::array(int depth) {
    if (depth >= JsonParser::kMaxDepth) return false;
    ++p_;
    sink_.beginArray();
    skipSpace();
    if (p_ < end_ && *p_ == ']') {
        ++p_;
        sink_.endArray();
        return true;
    }
    for (;;) {
        skipSpace();
        if (!value(depth + 1)) return false;
        skipSpace();
        if (p_ >= end_) return false;
        if (*p_ == ',') {
            ++p_;
            continue;
        }
        if (*p_ != ']') return false;
        ++p_;
        sink_.endArray();
        return true;
    }
}

template <class Sink>
bool Reader<Sink>::hex4(uint32_t& out) {
    if (end_ - p_ < 4) return false;
    out = 0;
    for (int k = 0; k < 4; ++k) {
        char c = p_[k];
        uint32_t v;
        if (c >= '0' && c <= '9') v = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f') v = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') v = uint32_t(c - 'A' + 10);
        else return false;
        out = out * 16 + v;
    }
    p_ += 4;
    return true;
}

template <class Sink>
bool Reader<Sink>::string(std::string_view& out) {
    // p_ is past the opening quote. Plain text is handed on where it stands;
    // only a string with escapes is decoded into the scratch buffer.
    const char* start = p_;
    for (;;) {
        for (;;) {
            if (end_ - p_ < 8) {
                while (p_ < end_ && (unsigned char)*p_ >= 0x20 && (unsigned char)*p_ < 0x80 && *p_ != '"' &&
                       *p_ != '\\') {
                    ++p_;
                }
                break;
            }
            uint64_t word;
            std::memcpy(&word, p_, 8);
            // The lowest flagged byte is the first stop (flags above it may
            // be false, from a borrow).
            if (const uint64_t stops = stringStops(word)) {
                p_ += std::countr_zero(stops) / 8;
                break;
            }
            p_ += 8;
        }
        if (p_ >= end_) return false;
        const unsigned char c = (unsigned char)*p_;
        if (c == '"') {
            out = std::string_view(start, size_t(p_ - start));
            ++p_;
            return true;
        }
        if (c >= 0x80) {
            const int length = datatext::utf8SequenceLength(reinterpret_cast<const unsigned char*>(p_),
                                                            reinterpret_cast<const unsigned char*>(end_));
            if (length == 0) return false;
            p_ += length;
            continue;
        }
        if (c == '\\') return escapedString(start, out);
        return false;  // a raw control character
    }
}

template <class Sink>
bool Reader<Sink>::escapedString(const char* start, std::string_view& out) {
    // p_ is at the first backslash.
    scratch_.assign(start, size_t(p_ - start));
    for (;;) {
        const char* run = p_;
        while (p_ < end_ && (unsigned char)*p_ >= 0x20 && (unsigned char)*p_ < 0x80 && *p_ != '"' && *p_ != '\\') ++p_;
        scratch_.append(run, size_t(p_ - run));
        if (p_ >= end_) return false;
        const unsigned char c = (unsigned char)*p_;
        if (c >= 0x80) {
            const int length = datatext::utf8SequenceLength(reinterpret_cast<const unsigned char*>(p_),
                                                            reinterpret_cast<const unsigned char*>(end_));
            if (length == 0) return false;
            scratch_.append(p_, size_t(length));
            p_ += length;
            continue;
        }
        ++p_;
        if (c == '"') {
            out = scratch_;
            return true;
        }
        if (c != '\\') return false;  // a raw control character
        if (p_ >= end_) return false;
        const char e = *p_++;
        switch (e) {
        case '"': scratch_.push_back('"'); break;
        case '\\': scratch_.push_back('\\'); break;
        case '/': scratch_.push_back('/'); break;
        case 'b': scratch_.push_back('\b'); break;
        case 'f': scratch_.push_back('\f'); break;
        case 'n': scratch_.push_back('\n'); break;
        case 'r': scratch_.push_back('\r'); break;
        case 't': scratch_.push_back('\t'); break;
        case 'u': {
            uint32_t cp;
            if (!hex4(cp)) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                // A high surrogate needs a low one right after it.
                uint32_t low = 0;
                const char* save = p_;
                if (end_ - p_ >= 2 && p_[0] == '\\' && p_[1] == 'u') {
                    p_ += 2;
                    if (!hex4(low)) return false;
                }
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else {
                    p_ = save;
                    cp = 0xFFFD;
                }
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                cp = 0xFFFD;
            }
            datatext::appendUtf8(scratch_, cp);
            break;
        }
        default:
            return false;
        }
    }
}

template <class Sink>
bool Reader<Sink>::number() {
    const char* start = p_;
    const bool negative = p_ < end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ >= end_) return false;
    // The digits as one integer while they fit (19 digits always do).
    uint64_t digits = 0;
    int counted = 0;
    bool exact = true;  // every digit is in `digits`
    auto take = [&](char c) {
        if (counted < 19) {
            digits = digits * 10 + uint64_t(c - '0');
            if (digits != 0) ++counted;
        } else {
            exact = false;
        }
    };
    if (*p_ == '0') {
        ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
        while (p_ < end_ && isDigit(*p_)) take(*p_++);
    } else {
        return false;
    }
    bool integral = true;
    int exponent = 0;  // of ten, applied to `digits`
    if (p_ < end_ && *p_ == '.') {
        integral = false;
        ++p_;
        const char* first = p_;
        while (p_ < end_ && isDigit(*p_)) {
            if (counted < 19) --exponent;
            take(*p_++);
        }
        if (p_ == first) return false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        integral = false;
        ++p_;
        bool negativeExponent = false;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) negativeExponent = *p_++ == '-';
        const char* first = p_;
        int written = 0;
        while (p_ < end_ && isDigit(*p_)) {
            if (written < 100000) written = written * 10 + (*p_ - '0');
            ++p_;
        }
        if (p_ == first) return false;
        exponent += negativeExponent ? -written : written;
    }
    if (integral) {
        if (exact && digits <= uint64_t(INT64_MAX)) {
            sink_.integer(negative ? -int64_t(digits) : int64_t(digits));
            return true;
        }
        if (exact && negative && digits == uint64_t(INT64_MAX) + 1) {
            sink_.integer(INT64_MIN);
            return true;
        }
        // Beyond 64 bits: a double.
    }
    // A mantissa below 2^53 and an exact power of ten give the correctly
    // rounded double in one operation.
    if (exact && digits < (uint64_t(1) << 53) && exponent >= -22 && exponent <= 22) {
        double d = double(digits);
        d = exponent < 0 ? d / kExactPowers[-exponent] : d * kExactPowers[exponent];
        sink_.number(negative ? -d : d);
        return true;
    }
    double d = 0.0;
    const auto [ptr, ec] = std::from_chars(start, p_, d);
    if (ec == std::errc() && ptr == p_) {
        sink_.number(d);
        return true;
    }
    if (!datatext::parseDouble(std::string_view(start, size_t(p_ - start)), d)) return false;
    sink_.number(d);
    return true;
}

// Strips a leading byte-order mark.
std::string_view withoutBom(std::string_view json) {
    if (json.size() >= 3 && std::memcmp(json.data(), "\xEF\xBB\xBF", 3) == 0) json.remove_prefix(3);
    return json;
}

}  // namespace

namespace {

struct Frame {
    uint32_t base;  // where the container's elements or members start on their stack
    bool object;
};

}  // namespace

// Builds a Data2 value. Containers under construction keep their elements
// and members on two stacks; a closed container takes its range off the
// stack into one block of exactly its size. Strings and blocks come from the
// sink's slabs, so a tree lies in memory in the order it was read and
// freeing it walks forward. Each thread keeps one sink between readings (its
// stacks trimmed when a reading left them large, its slab kept), so that
// reading many small documents does not allocate the stacks each time.
class JsonParser::Data2Sink {
public:
    Data2Sink() = default;
    Data2Sink(const Data2Sink&) = delete;
    Data2Sink& operator=(const Data2Sink&) = delete;
    ~Data2Sink() {
        clear();
        std::free(values_);
    }

    void null() { emit(Data2()); }
    void integer(int64_t v) { emit(Data2(v)); }
    void number(double v) { emit(Data2(v)); }
    void string(std::string_view s) {
        void* block = slabs_.take(sizeof(std::string));
        Data2 value;
        try {
            value.scalar_.s = new (block) std::string(s);
        } catch (...) {
            SlabHeap::give(block);
            throw;
        }
        value.scalar_.type_ = uint8_t(Data2::Type::String);
        value.scalar_.slab_ = 1;
        emit(std::move(value));
    }
    void beginArray() { frames_.push_back({size_, false}); }
    void endArray();
    void beginObject() { frames_.push_back({uint32_t(members_.size()), true}); }
    void key(std::string_view k) {
        members_.emplace_back();
        members_.back().first.assign(k.data(), k.size());
        prefixes_.push_back(keyPrefix(k));
    }
    void endObject();

    // Drops what a reading left (all of it after a failure) and trims.
    void clear() {
        root.setNull();
        for (uint32_t k = 0; k < size_; ++k) values_[k].~Data2();
        size_ = 0;
        frames_.clear();
        members_.clear();
        prefixes_.clear();
        constexpr uint32_t kKept = 1u << 16;
        if (capacity_ > kKept) {
            std::free(values_);
            values_ = nullptr;
            capacity_ = 0;
        }
        if (members_.capacity() > kKept) std::vector<Data2::Member>().swap(members_);
        if (order_.capacity() > kKept) std::vector<Keyed>().swap(order_);
        if (prefixes_.capacity() > kKept) std::vector<uint64_t>().swap(prefixes_);
    }

    Data2 root;
    bool busy = false;

private:
    void emit(Data2&& value) {
        if (frames_.empty()) {
            root = std::move(value);
        } else if (frames_.back().object) {
            // The member was made null for this value: it moves in as bytes.
            Data2& slot = members_.back().second;
            slot.scalar_ = value.scalar_;
            value.scalar_.type_ = uint8_t(Data2::Type::Null);
        } else {
            if (size_ == capacity_) grow();
            new (values_ + size_++) Data2(std::move(value));
        }
    }
    void* newExactBlock(size_t bytes, bool& slab);
    void grow() {
        if (capacity_ >= UINT32_MAX / 2) throw std::length_error("JSON array too large");
        const uint32_t grown = capacity_ ? capacity_ * 2 : 64;
        // Values hold no pointer into themselves: they move as bytes.
        void* block = std::realloc(static_cast<void*>(values_), size_t(grown) * sizeof(Data2));
        if (!block) throw std::bad_alloc();
        values_ = static_cast<Data2*>(block);
        capacity_ = grown;
    }

    std::vector<Frame> frames_;
    Data2* values_ = nullptr;  // the elements of the open arrays
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
    std::vector<Data2::Member> members_;  // the members of the open objects
    std::vector<uint64_t> prefixes_;      // of the members' keys (keyPrefix)
    struct Keyed {
        uint64_t prefix;
        uint32_t index;
    };
    std::vector<Keyed> order_;            // scratch for sorting members
    SlabHeap slabs_;
};

// A block of exactly `bytes` for a closed container: from the slabs when it
// fits one; `slab` tells where it came from.
void* JsonParser::Data2Sink::newExactBlock(size_t bytes, bool& slab) {
    slab = bytes <= SlabHeap::kMaxBlock;
    return slab ? slabs_.take(bytes) : Data2::newBlock(bytes);
}

void JsonParser::Data2Sink::endArray() {
    const uint32_t base = frames_.back().base;
    frames_.pop_back();
    const uint32_t n = size_ - base;
    Data2 array;
    Data2* items = nullptr;
    bool slab = false;
    if (n > 0) {
        if (base == 0 && n >= 4096) {
            // A large array that is the whole stack keeps the stack's block,
            // trimmed to size, instead of a copy.
            items = static_cast<Data2*>(std::realloc(static_cast<void*>(values_), size_t(n) * sizeof(Data2)));
            if (!items) items = values_;
            values_ = nullptr;
            capacity_ = 0;
        } else {
            items = static_cast<Data2*>(newExactBlock(size_t(n) * sizeof(Data2), slab));
            std::memcpy(static_cast<void*>(items), static_cast<const void*>(values_ + base), size_t(n) * sizeof(Data2));
        }
        size_ = base;
    }
    array.adoptElements(items, n);
    array.array_.slab_ = slab;
    emit(std::move(array));
}

void JsonParser::Data2Sink::endObject() {
    const uint32_t base = frames_.back().base;
    frames_.pop_back();
    const uint32_t n = uint32_t(members_.size()) - base;
    Data2::Member* from = members_.data() + base;
    const uint64_t* prefix = prefixes_.data() + base;
    // Ascending key order; among equal keys the last one given wins.
    order_.resize(n);
    for (uint32_t k = 0; k < n; ++k) order_[k] = Keyed{prefix[k], k};
    auto less = [from](const Keyed& a, const Keyed& b) {
        // Keys mostly differ in their first eight bytes: decide that without a call.
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return from[a.index].first < from[b.index].first;
    };
    if (n <= 32) {
        for (uint32_t k = 1; k < n; ++k) {
            const Keyed moving = order_[k];
            uint32_t at = k;
            for (; at > 0 && less(moving, order_[at - 1]); --at) order_[at] = order_[at - 1];
            order_[at] = moving;
        }
    } else {
        std::stable_sort(order_.begin(), order_.end(), less);
    }
    uint32_t kept = 0;
    for (uint32_t k = 0; k < n; ++k) {
        if (k + 1 < n && order_[k].prefix == order_[k + 1].prefix &&
            from[order_[k].index].first == from[order_[k + 1].index].first) {
            continue;
        }
        order_[kept++] = order_[k];
    }
    Data2::Member* items = nullptr;
    bool slab = false;
    if (kept > 0) {
        items = static_cast<Data2::Member*>(newExactBlock(size_t(kept) * sizeof(Data2::Member), slab));
        for (uint32_t k = 0; k < kept; ++k) new (items + k) Data2::Member(std::move(from[order_[k].index]));
    }
    members_.resize(base);
    prefixes_.resize(base);
    Data2 object;
    object.adoptMembers(items, kept);
    object.object_.slab_ = slab;
    emit(std::move(object));
}

bool JsonParser::parse(Data2& out, std::string_view json) {
    // The text may live inside `out` itself: it is replaced only once read.
    json = withoutBom(json);
    thread_local Data2Sink kept;
    std::unique_ptr<Data2Sink> own;
    Data2Sink* sink = &kept;
    if (kept.busy) {
        own = std::make_unique<Data2Sink>();
        sink = own.get();
    }
    sink->busy = true;
    bool ok = false;
    Data2 result;
    try {
        Reader<Data2Sink> reader(json.data(), json.data() + json.size(), *sink);
        ok = reader.document();
        if (ok) result = std::move(sink->root);
    } catch (...) {
        sink->clear();
        sink->busy = false;
        throw;
    }
    sink->clear();
    sink->busy = false;
    out = std::move(result);
    return ok;
}

// Builds a Data tree straight from the events: the node each value fills is
// known when the value starts (the root, an object's child of the key, or an
// array's next occurrence).
class JsonParser::DataSink {
public:
    explicit DataSink(Data& root) : root_(root) {}

    void null() {
        if (!skipped_) target();
    }
    void integer(int64_t i) {
        if (skipped_) return;
        const int clamped = i > INT_MAX ? INT_MAX : i < INT_MIN ? INT_MIN : int(i);
        target().setTextAndNumbers(std::to_string(i), clamped, double(i));
    }
    void number(double d) {
        if (skipped_) return;
        std::string text;
        datatext::appendDouble(text, d);
        int i = 0;
        if (std::isfinite(d)) {
            const double t = std::trunc(d);
            i = t >= double(INT_MAX) ? INT_MAX : t <= double(INT_MIN) ? INT_MIN : int(t);
        }
        target().setTextAndNumbers(std::move(text), i, d);
    }
    void string(std::string_view s) {
        if (!skipped_) target().assignText(s);
    }
    void beginObject() {
        if (skipped_) {
            ++skipped_;
            return;
        }
        frames_.push_back({Data::Builder(target(), children_), true, 0});
    }
    void endObject() {
        if (!skipped_) frames_.back().node.finish();
        close();
    }
    void beginArray() {
        if (skipped_) {
            ++skipped_;
            return;
        }
        bool insideArray = false;
        Data& node = target(&insideArray);
        // An array directly inside an array has no place of its own: its
        // occurrence stays empty and everything in it is passed over.
        if (insideArray) {
            skipped_ = 1;
            return;
        }
        frames_.push_back({Data::Builder(node, children_), false, 0});
    }
    void endArray() { close(); }
    void key(std::string_view k) {
        if (skipped_) return;
        bool made = false;
        pending_ = &frames_.back().node.child(k, made);
        if (!made) pending_->clear();  // a repeated key: the last value wins
    }

private:
    struct Frame {
        Data::Builder node;
        bool object;
        uint32_t count;  // elements of an array so far
    };

    Data& target(bool* insideArray = nullptr) {
        if (frames_.empty()) return root_;
        Frame& f = frames_.back();
        if (f.object) return *pending_;
        if (insideArray) *insideArray = true;
        return f.count++ == 0 ? f.node.node() : f.node.node().addElement();
    }
    void close() {
        if (skipped_) {
            --skipped_;
            return;
        }
        frames_.pop_back();
    }

    Data& root_;
    std::vector<Frame> frames_;
    Data::Builder::Stack children_;  // the children of the open objects
    Data* pending_ = nullptr;  // the child the next object member fills
    int skipped_ = 0;          // depth inside a passed-over array
};

bool JsonParser::parse(Data& out, std::string_view json) {
    // The text may be the node's own: the tree is built aside and replaces
    // the node only once the text is read.
    json = withoutBom(json);
    Data built;
    DataSink sink(built);
    Reader<DataSink> reader(json.data(), json.data() + json.size(), sink);
    const bool ok = reader.document();
    out = ok ? std::move(built) : Data();
    return ok;
}

}  // namespace keld
