#include "engine/data/MarkupParser.h"

#include "engine/data/Data.h"
#include "engine/data/DataText.h"

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace keld {

namespace {

// Character classes, one table lookup per byte. The zero byte after the
// text belongs to no class but kStop, so every scan ends there.
enum : uint8_t { kSpace = 1, kNameStart = 2, kNameChar = 4, kStop = 8, kDoubleQuote = 16, kSingleQuote = 32 };

constexpr auto kClasses = [] {
    struct Table {
        uint8_t of[256] = {};
    } t;
    for (int c : {' ', '\t', '\n', '\r'}) t.of[c] |= kSpace;
    for (int c = 0; c < 256; ++c) {
        // A name may also begin with '.' or a digit: the emitter definitions'
        // keys do, and so do the layout documents' nine-slice keys ("9h").
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c == '.' || c >= 0x80 ||
            (c >= '0' && c <= '9')) {
            t.of[c] |= kNameStart | kNameChar;
        }
        if (c == '-') t.of[c] |= kNameChar;
    }
    for (int c : {'<', '&', '\0'}) t.of[c] |= kStop;
    t.of[int('"')] |= kDoubleQuote;
    t.of[int('\'')] |= kSingleQuote;
    return t;
}();

bool is(char c, uint8_t classes) { return (kClasses.of[(unsigned char)c] & classes) != 0; }

constexpr uint64_t kMarkupParserHighs = 0x8080808080808080ull;  // the high bit of each byte of a word

// Eight bytes from p (the text ends in spare zero bytes), the first lowest.
uint64_t loadWord(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

const char* skipSpace(const char* p) {
    while (is(*p, kSpace)) ++p;
    return p;
}

// Past the whitespace at p where there is mostly none or one space (inside tags).
const char* skipSpaceInTag(const char* p) {
    if (!is(*p, kSpace)) return p;
    ++p;
    while (is(*p, kSpace)) ++p;
    return p;
}

// The first '<', '&' or zero byte from p.
const char* findStop(const char* p) {
    while (!is(*p, kStop)) ++p;
    return p;
}

// The first closing quote (of the class given), '<', '&' or zero byte from p.
const char* findValueEnd(const char* p, uint8_t quote) {
    const uint8_t stop = kStop | quote;
    while (!is(*p, stop)) ++p;
    return p;
}

// The end of the name at p; p itself when there is none.
const char* nameEnd(const char* p) {
    if (!is(*p, kNameStart)) return p;
    ++p;
    while (is(*p, kNameChar)) ++p;
    return p;
}

// Whether the name of `size` bytes (at least one) at `a` is the same as at
// `b`; both can be read a word past their start.
bool sameName(const char* a, const char* b, size_t size) {
    if (size > 8) return std::memcmp(a, b, size) == 0;
    return ((loadWord(a) ^ loadWord(b)) << (64 - 8 * size)) == 0;
}

}  // namespace

class MarkupParser::Reader {
public:
    // The reader's copy of the text ends in this many zero bytes: names are
    // compared a word at a time anywhere before the end, and the tree takes
    // names and texts from it as padded.
    static constexpr size_t kPadding = Data::kPadding;

    // Copies the markup up to its first zero byte, followed by kPadding zero
    // bytes; false when that is empty or not well-formed UTF-8. One pass
    // over the text copies it and looks for the zero byte and for bytes past
    // ASCII, sixteen bytes at a time; only from the first of those on is the
    // UTF-8 checked.
    bool load(std::string_view in);

    bool run(Data& root);

private:
    // Text of one open element, trimmed of plain whitespace at either end:
    // while it is one run of the markup it is kept as a view, else gathered
    // in the reader's buffer, after the text of the elements around it.
    struct PendingText {
        const char* run = nullptr;  // the text, when it is one run not copied yet
        size_t runSize = 0;
        size_t from = 0;  // where it starts in gathered_, once there
        bool inBuffer = false;
        size_t keep = 0;  // its length without the trailing whitespace

        bool empty() const { return !inBuffer && runSize == 0; }
    };
    struct Open {
        Open(const char* name, size_t size, Data& node, Data::Builder::Stack& children)
            : name(name), nameSize(size), node(node, children, true) {}
        const char* name;
        size_t nameSize;
        Data::Builder node;
        PendingText text;
    };

    bool startsWith(std::string_view s) const {
        return size_t(end_ - p_) >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0;
    }
    // Moves past the next occurrence of the terminator; false when missing.
    bool skipPast(std::string_view terminator) {
        std::string_view rest(p_, size_t(end_ - p_));
        size_t at = rest.find(terminator);
        if (at == std::string_view::npos) return false;
        p_ += at + terminator.size();
        return true;
    }
    bool skipDoctype();
    bool skipMisc();  // comments, <?...?> and whitespace
    // Decodes one reference after '&'; appends its bytes.
    bool readReference(std::string& out);
    // Reads the attributes of the element just opened, up to its '>' or '/>'.
    bool readAttributes(Data::Builder& node, bool& selfClosing);
    bool readText(PendingText& text);
    // Moves the text into the buffer (after what is there) before more is added.
    std::string& gather(PendingText& text) {
        if (!text.inBuffer) {
            text.from = gathered_.size();
            gathered_.append(text.run, text.runSize);
            text.run = nullptr;
            text.runSize = 0;
            text.inBuffer = true;
        }
        return gathered_;
    }
    void finishText(Data& node, PendingText& text);
    // Past the end tag of the element of this name.
    bool readEndTag(const char* name, size_t size);
    // Reads the element whose start tag (without attributes) ends at p_ when
    // it holds plain text only, as most do, and makes its node at once;
    // false (having read nothing) for any other.
    bool readLeaf(Data::Builder& parent, const char* name, size_t size);

    std::unique_ptr<char[]> bytes_;
    const char* p_ = nullptr;
    const char* end_ = nullptr;  // at the first zero byte of the padding
    std::string gathered_;
    std::string scratch_;
};

bool MarkupParser::Reader::load(std::string_view in) {
    char* copy = new char[in.size() + kPadding];
    bytes_.reset(copy);
    const char* from = in.data();
    size_t size = in.size();
    size_t firstHigh = size;  // all bytes before are ASCII
    size_t k = 0;
    // Blocks of four vectors of sixteen bytes (lanes the compiler maps to
    // the machine's vector registers).
    using Lanes = unsigned char __attribute__((vector_size(16)));
    constexpr size_t kBlock = 4 * sizeof(Lanes);
    for (; k + kBlock <= size; k += kBlock) {
        Lanes v[4];
        std::memcpy(v, from + k, kBlock);
        std::memcpy(copy + k, v, kBlock);
        const auto zero = (v[0] == 0) | (v[1] == 0) | (v[2] == 0) | (v[3] == 0);
        const Lanes any = v[0] | v[1] | v[2] | v[3];
        uint64_t z[2], a[2];
        std::memcpy(z, &zero, sizeof z);
        std::memcpy(a, &any, sizeof a);
        if (z[0] | z[1]) break;  // the zero byte is found below
        if (((a[0] | a[1]) & kMarkupParserHighs) && firstHigh == size) firstHigh = k;
    }
    for (; k < size; ++k) {
        const char c = from[k];
        if (c == '\0') {
            size = k;
            break;
        }
        copy[k] = c;
        if ((c & 0x80) && firstHigh > k) firstHigh = k;
    }
    std::memset(copy + size, 0, kPadding);
    p_ = copy;
    end_ = copy + size;
    return size > 0 &&
           (firstHigh >= size || datatext::isValidUtf8(std::string_view(copy + firstHigh, size - firstHigh)));
}

bool MarkupParser::Reader::skipDoctype() {
    // <!DOCTYPE name ... [ internal subset ] >: quoted strings and the
    // bracketed subset may hold '>'.
    p_ += 9;
    bool inSubset = false;
    while (p_ < end_) {
        char c = *p_;
        if (c == '"' || c == '\'') {
            const char* close = static_cast<const char*>(std::memchr(p_ + 1, c, size_t(end_ - p_ - 1)));
            if (!close) return false;
            p_ = close + 1;
            continue;
        }
        if (inSubset && startsWith("<!--")) {
            if (!skipPast("-->")) return false;
            continue;
        }
        ++p_;
        if (c == '[') inSubset = true;
        else if (c == ']') inSubset = false;
        else if (c == '>' && !inSubset) return true;
    }
    return false;
}

bool MarkupParser::Reader::skipMisc() {
    for (;;) {
        p_ = skipSpace(p_);
        if (startsWith("<!--")) {
            p_ += 4;
            if (!skipPast("-->")) return false;
        } else if (startsWith("<?")) {
            p_ += 2;
            if (!skipPast("?>")) return false;
        } else {
            return true;
        }
    }
}

bool MarkupParser::Reader::readReference(std::string& out) {
    // p_ is just past '&'.
    // A short name or number up to ';' (the text ends in zero bytes).
    const char* semi = p_;
    while (semi - p_ < 16 && *semi != ';' && *semi != '\0') ++semi;
    if (semi - p_ >= 16 || *semi != ';') return false;
    std::string_view ref(p_, size_t(semi - p_));
    p_ = semi + 1;
    if (ref == "lt") out.push_back('<');
    else if (ref == "gt") out.push_back('>');
    else if (ref == "amp") out.push_back('&');
    else if (ref == "quot") out.push_back('"');
    else if (ref == "apos") out.push_back('\'');
    else if (ref.size() >= 2 && ref[0] == '#') {
        bool hex = ref[1] == 'x';
        std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        uint32_t cp = 0;
        for (char c : digits) {
            uint32_t v;
            if (c >= '0' && c <= '9') v = uint32_t(c - '0');
            else if (hex && c >= 'a' && c <= 'f') v = uint32_t(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F') v = uint32_t(c - 'A' + 10);
            else return false;
            cp = cp * (hex ? 16 : 10) + v;
            if (cp > 0x10FFFF) return false;
        }
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        datatext::appendUtf8(out, cp);
    } else {
        return false;
    }
    return true;
}

bool MarkupParser::Reader::readAttributes(Data::Builder& node, bool& selfClosing) {
    const char* p = p_;
    for (;;) {
        const char* q = skipSpaceInTag(p);
        if (*q == '>') {
            p_ = q + 1;
            selfClosing = false;
            return true;
        }
        if (*q == '/') {
            if (q[1] != '>') return false;
            p_ = q + 2;
            selfClosing = true;
            return true;
        }
        if (q == p) return false;  // attributes are separated by space (or the end)
        const char* e = nameEnd(q);
        if (e == q) return false;
        const std::string_view name(q, size_t(e - q));
        p = e;
        if (*p != '=') {
            p = skipSpaceInTag(p);
            if (*p != '=') return false;
        }
        p = skipSpaceInTag(p + 1);
        const uint8_t quote = kClasses.of[(unsigned char)*p] & (kDoubleQuote | kSingleQuote);
        if (!quote) return false;
        // The value up to its quote; '<' is refused, '&' starts a reference.
        const char* start = ++p;
        p = findValueEnd(p, quote);
        if (is(*p, quote)) {
            node.addChild(name, std::string_view(start, size_t(p - start)), true);
            ++p;
            continue;
        }
        scratch_.assign(start, size_t(p - start));
        while (!is(*p, quote)) {
            if (*p != '&') return false;  // '<' or the end
            p_ = p + 1;
            if (!readReference(scratch_)) return false;
            p = p_;
            const char* from = p;
            p = findValueEnd(p, quote);
            scratch_.append(from, size_t(p - from));
        }
        node.addChild(name, scratch_, false);
        ++p;
    }
}

bool MarkupParser::Reader::readText(PendingText& text) {
    // Character data up to the next '<' (or the end).
    const char* p = p_;
    while (*p != '<' && *p != '\0') {
        if (*p == '&') {
            p_ = p + 1;
            std::string& bytes = gather(text);
            if (!readReference(bytes)) return false;
            text.keep = bytes.size() - text.from;
            p = p_;
            continue;
        }
        if (text.empty()) {
            p = skipSpace(p);
            if (is(*p, kStop)) continue;  // whitespace before any text
        }
        const char* s = p;
        p = findStop(p);
        const char* e = p;
        while (e > s && is(e[-1], kSpace)) --e;
        if (text.empty()) {
            text.run = s;
            text.runSize = size_t(p - s);
            text.keep = size_t(e - s);
            continue;
        }
        std::string& bytes = gather(text);
        bytes.append(s, size_t(p - s));
        if (e > s) text.keep = bytes.size() - text.from - size_t(p - e);
    }
    p_ = p;
    return true;
}

void MarkupParser::Reader::finishText(Data& node, PendingText& text) {
    if (text.keep > 0) {
        if (!text.inBuffer) node.assignText(std::string_view(text.run, text.keep), true);
        else node.assignText(std::string_view(gathered_.data() + text.from, text.keep));
    }
    if (text.inBuffer) gathered_.resize(text.from);
}

bool MarkupParser::Reader::readEndTag(const char* name, size_t size) {
    // p_ is just past "</".
    const char* p = p_;
    if (size_t(end_ - p) < size || !sameName(p, name, size) || is(p[size], kNameChar)) return false;
    p += size;
    if (*p != '>') {
        p = skipSpaceInTag(p);
        if (*p != '>') return false;
    }
    p_ = p + 1;
    return true;
}

bool MarkupParser::Reader::readLeaf(Data::Builder& parent, const char* name, size_t size) {
    const char* const startTagEnd = p_;
    const size_t gatheredBefore = gathered_.size();
    PendingText text;
    p_ = startTagEnd + 1;
    if (readText(text)) {
        const char* t = p_;
        if (t[0] == '<' && t[1] == '/' && size_t(end_ - t) >= size + 3 && sameName(t + 2, name, size) &&
            t[size + 2] == '>') {
            if (!text.inBuffer) {
                parent.addLeaf(std::string_view(name, size), std::string_view(text.run, text.keep), true);
            } else {
                parent.addLeaf(std::string_view(name, size), std::string_view(gathered_.data() + text.from, text.keep),
                               false);
            }
            gathered_.resize(gatheredBefore);
            p_ = t + size + 3;
            return true;
        }
    }
    // Something else follows (or the text is faulty): read again as any element.
    gathered_.resize(gatheredBefore);
    p_ = startTagEnd;
    return false;
}

bool MarkupParser::Reader::run(Data& root) {
    if (startsWith("\xEF\xBB\xBF")) p_ += 3;
    // Prolog: declarations, comments and one DOCTYPE before the root.
    for (;;) {
        if (!skipMisc()) return false;
        if (startsWith("<!DOCTYPE")) {
            if (!skipDoctype()) return false;
            continue;
        }
        break;
    }
    if (*p_ != '<') return false;

    std::vector<Open> stack;
    stack.reserve(16);
    Data::Builder::Stack children;
    children.entries.reserve(64);

    // The root element itself.
    ++p_;
    const char* rootName = p_;
    p_ = nameEnd(p_);
    if (p_ == rootName) return false;
    bool selfClosing = false;
    stack.emplace_back(rootName, size_t(p_ - rootName), root, children);
    if (!readAttributes(stack.back().node, selfClosing)) return false;
    if (selfClosing) {
        if (!stack.back().node.finish()) return false;
        stack.pop_back();
    }

    while (!stack.empty()) {
        Open& open = stack.back();
        // Mostly a line break and an indent before the next tag; whitespace
        // before any text is dropped.
        if (open.text.empty()) p_ = skipSpace(p_);
        if (*p_ != '<' && !readText(open.text)) return false;
        if (*p_ != '<') return false;  // unclosed element
        const char kind = p_[1];
        if (kind == '/') {
            p_ += 2;
            if (!readEndTag(open.name, open.nameSize)) return false;
            finishText(open.node.node(), open.text);
            if (!open.node.finish()) return false;  // an attribute given twice
            stack.pop_back();
        } else if (kind == '!' && startsWith("<!--")) {
            p_ += 4;
            if (!skipPast("-->")) return false;
        } else if (kind == '!' && startsWith("<![CDATA[")) {
            p_ += 9;
            std::string_view rest(p_, size_t(end_ - p_));
            size_t close = rest.find("]]>");
            if (close == std::string_view::npos) return false;
            if (close > 0) {
                std::string& bytes = gather(open.text);
                bytes.append(p_, close);
                open.text.keep = bytes.size() - open.text.from;
            }
            p_ += close + 3;
        } else if (kind == '?') {
            p_ += 2;
            if (!skipPast("?>")) return false;
        } else {
            ++p_;
            const char* name = p_;
            p_ = nameEnd(p_);
            const size_t size = size_t(p_ - name);
            if (size == 0) return false;
            if (int(stack.size()) >= MarkupParser::kMaxDepth) return false;
            if (*p_ == '>' && readLeaf(open.node, name, size)) continue;
            bool made = false;
            Data& first = open.node.child(std::string_view(name, size), made);
            // Built where it stays open (a builder moved from a fresh one
            // would be read back before its fields are stored).
            Open& inner = stack.emplace_back(name, size, made ? first : first.addElement(), children);
            if (!readAttributes(inner.node, selfClosing)) return false;
            if (selfClosing) {
                if (!inner.node.finish()) return false;
                stack.pop_back();
            }
        }
    }
    // Only comments, declarations and whitespace may follow the root.
    if (!skipMisc()) return false;
    return p_ == end_;
}

bool MarkupParser::parse(Data& target, std::string_view markup) {
    // The text may live inside `target` itself: the tree is built aside and
    // replaces the target only once the text is read.
    Data parsed;
    Reader reader;
    const bool ok = reader.load(markup) && reader.run(parsed);
    target = ok ? std::move(parsed) : Data();
    return ok;
}

}  // namespace keld
