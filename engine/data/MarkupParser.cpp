#include "engine/data/MarkupParser.h"

#include "engine/data/Data.h"
#include "engine/data/DataText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace keld {

namespace {

// Character classes, one table lookup per byte. The zero byte after the
// text belongs to no class but kStop, so every scan ends there.
enum : uint8_t { kSpace = 1, kNameStart = 2, kNameChar = 4, kStop = 8 };

constexpr auto kClasses = [] {
    struct Table {
        uint8_t of[256] = {};
    } t;
    for (int c : {' ', '\t', '\n', '\r'}) t.of[c] |= kSpace;
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80) {
            t.of[c] |= kNameStart | kNameChar;
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') t.of[c] |= kNameChar;
    }
    for (int c : {'<', '&', '\0'}) t.of[c] |= kStop;
    return t;
}();

bool is(char c, uint8_t classes) { return (kClasses.of[(unsigned char)c] & classes) != 0; }

const char* skipSpace(const char* p) {
    while (is(*p, kSpace)) ++p;
    return p;
}

// The end of the name at p; p itself when there is none.
const char* nameEnd(const char* p) {
    if (!is(*p, kNameStart)) return p;
    ++p;
    while (is(*p, kNameChar)) ++p;
    return p;
}

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k] != b[k]) return false;
    }
    return true;
}

// Text of one open element, trimmed of plain whitespace at either end: while
// it is one run of the markup it is kept as a view, else gathered in bytes.
struct TextBuffer {
    std::string bytes;
    std::string_view run;  // the text, when it is one run not copied yet
    size_t keep = 0;       // its length without the trailing whitespace

    void reset() {
        bytes.clear();
        run = {};
        keep = 0;
    }
    bool empty() const { return bytes.empty() && run.empty(); }
    // Moves a pending run into bytes before anything is added.
    std::string& gathered() {
        if (!run.empty()) {
            bytes.assign(run);
            run = {};
        }
        return bytes;
    }
};

}  // namespace

class MarkupParser::Reader {
public:
    // The markup holds no zero byte; the copy ends with one.
    explicit Reader(std::string_view in) : text_(in), p_(text_.c_str()), end_(p_ + text_.size()) {}

    bool run(Data& root);

private:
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
    bool readName(std::string_view& name) {
        const char* e = nameEnd(p_);
        name = std::string_view(p_, size_t(e - p_));
        p_ = e;
        return !name.empty();
    }
    bool skipDoctype();
    bool skipMisc();  // comments, <?...?> and whitespace
    // Decodes one reference after '&'; appends its bytes.
    bool readReference(std::string& out);
    bool readAttributes(Data::Builder& node, bool& selfClosing);
    bool readText(TextBuffer& text);
    static void finishText(Data& node, TextBuffer& text);

    std::string text_;
    const char* p_;
    const char* end_;  // at the zero byte
    std::string scratch_;
};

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
    const char* semi = static_cast<const char*>(std::memchr(p_, ';', size_t(std::min<ptrdiff_t>(end_ - p_, 16))));
    if (!semi) return false;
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
    for (;;) {
        const char* p = skipSpace(p_);
        if (*p == '>') {
            p_ = p + 1;
            selfClosing = false;
            return true;
        }
        if (*p == '/') {
            if (p[1] != '>') return false;
            p_ = p + 2;
            selfClosing = true;
            return true;
        }
        if (p == p_) return false;  // attributes are separated by space (or the end)
        const char* e = nameEnd(p);
        if (e == p) return false;
        const std::string_view name(p, size_t(e - p));
        p = skipSpace(e);
        if (*p != '=') return false;
        p = skipSpace(p + 1);
        if (*p != '"' && *p != '\'') return false;
        const char quote = *p++;
        // The value up to its quote; '<' is refused, '&' starts a reference.
        const char* start = p;
        while (*p != quote && !is(*p, kStop)) ++p;
        if (*p == '<' || *p == '\0') return false;
        bool made = false;
        Data& attr = node.child(name, made);
        if (!made) return false;  // an attribute given twice
        if (*p == quote) {
            attr.assignText(std::string_view(start, size_t(p - start)));
            p_ = p + 1;
            continue;
        }
        scratch_.assign(start, size_t(p - start));
        while (*p != quote) {
            if (*p == '<' || *p == '\0') return false;
            if (*p == '&') {
                p_ = p + 1;
                if (!readReference(scratch_)) return false;
                p = p_;
                continue;
            }
            const char* from = p;
            while (*p != quote && !is(*p, kStop)) ++p;
            scratch_.append(from, size_t(p - from));
        }
        p_ = p + 1;
        attr.assignText(scratch_);
    }
}

bool MarkupParser::Reader::readText(TextBuffer& text) {
    // Character data up to the next '<' (or the end).
    const char* p = p_;
    while (*p != '<' && *p != '\0') {
        if (*p == '&') {
            p_ = p + 1;
            std::string& bytes = text.gathered();
            if (!readReference(bytes)) return false;
            text.keep = bytes.size();
            p = p_;
            continue;
        }
        if (text.empty()) {
            p = skipSpace(p);
            if (is(*p, kStop)) continue;  // whitespace before any text
        }
        const char* s = p;
        while (!is(*p, kStop)) ++p;
        const char* e = p;
        while (e > s && is(e[-1], kSpace)) --e;
        if (text.empty()) {
            text.run = std::string_view(s, size_t(p - s));
            text.keep = size_t(e - s);
            continue;
        }
        std::string& bytes = text.gathered();
        bytes.append(s, size_t(p - s));
        if (e > s) text.keep = bytes.size() - size_t(p - e);
    }
    p_ = p;
    return true;
}

void MarkupParser::Reader::finishText(Data& node, TextBuffer& text) {
    if (text.keep == 0) return;
    if (!text.run.empty()) node.assignText(text.run.substr(0, text.keep));
    else node.assignText(std::string_view(text.bytes.data(), text.keep));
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

    struct Open {
        Open(std::string_view n, Data& node, Data::Builder::Stack& children) : name(n), node(node, children) {}
        std::string_view name;
        Data::Builder node;
    };
    std::vector<Open> stack;
    stack.reserve(16);
    std::vector<TextBuffer> texts(1);
    Data::Builder::Stack children;
    children.reserve(64);

    // The root element itself.
    ++p_;
    std::string_view rootName;
    if (!readName(rootName)) return false;
    bool selfClosing = false;
    Open& rootOpen = stack.emplace_back(rootName, root, children);
    if (!readAttributes(rootOpen.node, selfClosing)) return false;
    if (selfClosing) {
        rootOpen.node.finish();
        stack.pop_back();
    } else {
        texts[0].reset();
    }

    while (!stack.empty()) {
        TextBuffer& text = texts[stack.size() - 1];
        if (!readText(text)) return false;
        if (*p_ != '<') return false;  // unclosed element
        const char next = p_[1];
        if (next == '/') {
            p_ += 2;
            std::string_view name;
            if (!readName(name) || !sameText(name, stack.back().name)) return false;
            p_ = skipSpace(p_);
            if (*p_ != '>') return false;
            ++p_;
            finishText(stack.back().node.node(), text);
            stack.back().node.finish();
            stack.pop_back();
        } else if (next == '!' && startsWith("<!--")) {
            p_ += 4;
            if (!skipPast("-->")) return false;
        } else if (next == '!' && startsWith("<![CDATA[")) {
            p_ += 9;
            std::string_view rest(p_, size_t(end_ - p_));
            size_t close = rest.find("]]>");
            if (close == std::string_view::npos) return false;
            if (close > 0) {
                std::string& bytes = text.gathered();
                bytes.append(p_, close);
                text.keep = bytes.size();
            }
            p_ += close + 3;
        } else if (next == '?') {
            p_ += 2;
            if (!skipPast("?>")) return false;
        } else {
            ++p_;
            std::string_view name;
            if (!readName(name)) return false;
            if (int(stack.size()) >= MarkupParser::kMaxDepth) return false;
            bool made = false;
            Data& first = stack.back().node.child(name, made);
            // Built where it stays open (a builder moved from a fresh one
            // would be read back before its fields are stored).
            Open& open = stack.emplace_back(name, made ? first : first.addElement(), children);
            if (!readAttributes(open.node, selfClosing)) return false;
            if (selfClosing) {
                open.node.finish();
                stack.pop_back();
            } else {
                if (texts.size() < stack.size()) texts.emplace_back();
                texts[stack.size() - 1].reset();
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
    const void* zero = markup.empty() ? nullptr : std::memchr(markup.data(), 0, markup.size());
    if (zero) markup = markup.substr(0, size_t(static_cast<const char*>(zero) - markup.data()));
    Data parsed;
    const bool ok = !markup.empty() && datatext::isValidUtf8(markup) && Reader(markup).run(parsed);
    target = ok ? std::move(parsed) : Data();
    return ok;
}

}  // namespace keld
