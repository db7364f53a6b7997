#include "engine/data/JsonParser.h"

#include "engine/data/Data2.h"
#include "engine/data/DataText.h"

#include <charconv>
#include <cstring>
#include <string>

namespace keld {

class JsonParser::Reader {
public:
    Reader(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool document(Data2::Value& out) {
        skipSpace();
        if (!value(out, 0)) return false;
        skipSpace();
        return p_ == end_;
    }

private:
    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool literal(std::string_view word) {
        if (size_t(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) return false;
        p_ += word.size();
        return true;
    }
    bool value(Data2::Value& out, int depth);
    bool string(std::string& out);
    bool number(Data2::Value& out);
    bool hex4(uint32_t& out);

    const char* p_;
    const char* end_;
};

bool JsonParser::Reader::value(Data2::Value& out, int depth) {
    if (p_ >= end_) return false;
    switch (*p_) {
    case '{': {
        if (depth >= JsonParser::kMaxDepth) return false;
        ++p_;
        auto& object = out.emplace<Data2::Object>();
        skipSpace();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        std::string key;
        for (;;) {
            skipSpace();
            if (p_ >= end_ || *p_ != '"') return false;
            ++p_;
            key.clear();
            if (!string(key)) return false;
            skipSpace();
            if (p_ >= end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            // A repeated key replaces the earlier value.
            auto it = object.lower_bound(key);
            if (it == object.end() || it->first != key) it = object.emplace_hint(it, key, Data2());
            if (!value(it->second.value_, depth + 1)) return false;
            skipSpace();
            if (p_ >= end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != '}') return false;
            ++p_;
            return true;
        }
    }
    case '[': {
        if (depth >= JsonParser::kMaxDepth) return false;
        ++p_;
        auto& array = out.emplace<Data2::Array>();
        skipSpace();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            skipSpace();
            array.emplace_back();
            if (!value(array.back().value_, depth + 1)) return false;
            skipSpace();
            if (p_ >= end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != ']') return false;
            ++p_;
            return true;
        }
    }
    case '"': {
        ++p_;
        return string(out.emplace<std::string>());
    }
    case 't':
        if (!literal("true")) return false;
        out = int64_t(1);
        return true;
    case 'f':
        if (!literal("false")) return false;
        out = int64_t(0);
        return true;
    case 'n':
        if (!literal("null")) return false;
        out = std::monostate();
        return true;
    default:
        return number(out);
    }
}

bool JsonParser::Reader::hex4(uint32_t& out) {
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

bool JsonParser::Reader::string(std::string& out) {
    // p_ is past the opening quote. The input is known to be valid UTF-8.
    for (;;) {
        const char* run = p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\' && (unsigned char)*p_ >= 0x20) ++p_;
        out.append(run, size_t(p_ - run));
        if (p_ >= end_) return false;
        char c = *p_++;
        if (c == '"') return true;
        if (c != '\\') return false;  // a raw control character
        if (p_ >= end_) return false;
        char e = *p_++;
        switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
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
            datatext::appendUtf8(out, cp);
            break;
        }
        default:
            return false;
        }
    }
}

bool JsonParser::Reader::number(Data2::Value& out) {
    const char* start = p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (p_ >= end_) return false;
    if (*p_ == '0') {
        ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    } else {
        return false;
    }
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
        integral = false;
        ++p_;
        const char* digits = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        if (p_ == digits) return false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        integral = false;
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        const char* digits = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        if (p_ == digits) return false;
    }
    if (integral) {
        int64_t i = 0;
        auto [ptr, ec] = std::from_chars(start, p_, i);
        if (ec == std::errc() && ptr == p_) {
            out = i;
            return true;
        }
        // Beyond 64 bits: fall through to a double.
    }
    const char* first = *start == '+' ? start + 1 : start;
    double d = 0.0;
    if (!datatext::parseDouble(std::string_view(first, size_t(p_ - first)), d)) return false;
    out = d;
    return true;
}

bool JsonParser::parse(Data2& out, std::string_view json) {
    // The text may live inside `out` itself: it is replaced only once read.
    if (json.size() >= 3 && std::memcmp(json.data(), "\xEF\xBB\xBF", 3) == 0) json.remove_prefix(3);
    Data2::Value value;
    bool ok = datatext::isValidUtf8(json);
    if (ok) {
        Reader reader(json.data(), json.data() + json.size());
        ok = reader.document(value);
    }
    out.value_ = ok ? std::move(value) : Data2::Value();
    return ok;
}

}  // namespace keld
