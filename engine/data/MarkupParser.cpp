#include "engine/data/MarkupParser.h"

#include "engine/data/Data.h"
#include "engine/data/DataText.h"

#include <cstring>
#include <string>
#include <vector>

namespace keld {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Text of one open element: bytes gathered so far, and the length up to the
// last byte that trimming must keep (plain whitespace at either end goes).
struct TextBuffer {
    std::string bytes;
    size_t keep = 0;

    void reset() {
        bytes.clear();
        keep = 0;
    }
};

}  // namespace

class MarkupParser::Reader {
public:
    explicit Reader(std::string_view in) : p_(in.data()), end_(in.data() + in.size()) {}

    bool run(Data& root);

private:
    bool startsWith(std::string_view s) const {
        return size_t(end_ - p_) >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0;
    }
    void skipSpace() {
        while (p_ < end_ && isSpace(*p_)) ++p_;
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
        const char* start = p_;
        if (p_ >= end_ || !isNameStart((unsigned char)*p_)) return false;
        while (p_ < end_ && isNameChar((unsigned char)*p_)) ++p_;
        name = std::string_view(start, size_t(p_ - start));
        return true;
    }
    bool skipDoctype();
    bool skipMisc();  // comments, <?...?> and whitespace
    // Decodes one reference after '&'; appends its bytes.
    bool readReference(std::string& out);
    bool readAttributes(Data& node, bool& selfClosing);
    bool readText(TextBuffer& text);
    static void finishText(Data& node, TextBuffer& text);

    const char* p_;
    const char* end_;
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
        skipSpace();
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

bool MarkupParser::Reader::readAttributes(Data& node, bool& selfClosing) {
    for (;;) {
        const char* before = p_;
        skipSpace();
        if (p_ >= end_) return false;
        if (*p_ == '>') {
            ++p_;
            selfClosing = false;
            return true;
        }
        if (*p_ == '/') {
            if (p_ + 1 >= end_ || p_[1] != '>') return false;
            p_ += 2;
            selfClosing = true;
            return true;
        }
        if (p_ == before) return false;  // attributes are separated by space
        std::string_view name;
        if (!readName(name)) return false;
        skipSpace();
        if (p_ >= end_ || *p_ != '=') return false;
        ++p_;
        skipSpace();
        if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) return false;
        char quote = *p_++;
        const char* close = static_cast<const char*>(std::memchr(p_, quote, size_t(end_ - p_)));
        if (!close) return false;
        std::string_view raw(p_, size_t(close - p_));
        p_ = close + 1;
        if (raw.find('<') != std::string_view::npos) return false;
        bool made = false;
        Data& attr = node.childMade(name, made);
        if (!made) return false;  // an attribute given twice
        if (raw.find('&') == std::string_view::npos) {
            attr.assignText(raw);
            continue;
        }
        scratch_.clear();
        const char* save = p_;
        const char* rawEnd = raw.data() + raw.size();
        p_ = raw.data();
        while (p_ < rawEnd) {
            const char* amp = static_cast<const char*>(std::memchr(p_, '&', size_t(rawEnd - p_)));
            if (!amp) {
                scratch_.append(p_, size_t(rawEnd - p_));
                break;
            }
            scratch_.append(p_, size_t(amp - p_));
            p_ = amp + 1;
            const char* limit = end_;
            end_ = rawEnd;
            bool ok = readReference(scratch_);
            end_ = limit;
            if (!ok) return false;
        }
        p_ = save;
        attr.assignText(scratch_);
    }
}

bool MarkupParser::Reader::readText(TextBuffer& text) {
    // Character data up to the next '<'.
    while (p_ < end_ && *p_ != '<') {
        if (*p_ == '&') {
            ++p_;
            if (!readReference(text.bytes)) return false;
            text.keep = text.bytes.size();
            continue;
        }
        const char* stop = p_;
        while (stop < end_ && *stop != '<' && *stop != '&') ++stop;
        const char* s = p_;
        p_ = stop;
        if (text.bytes.empty()) {
            while (s < stop && isSpace(*s)) ++s;
        }
        const char* e = stop;
        while (e > s && isSpace(e[-1])) --e;
        text.bytes.append(s, size_t(stop - s));
        if (e > s) text.keep = text.bytes.size() - size_t(stop - e);
    }
    return true;
}

void MarkupParser::Reader::finishText(Data& node, TextBuffer& text) {
    if (text.keep == 0) return;
    node.assignText(std::string_view(text.bytes.data(), text.keep));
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
    if (p_ >= end_ || *p_ != '<') return false;

    struct Open {
        std::string_view name;
        Data* node;
    };
    std::vector<Open> stack;
    std::vector<TextBuffer> texts(1);

    // The root element itself.
    ++p_;
    std::string_view rootName;
    if (!readName(rootName)) return false;
    bool selfClosing = false;
    if (!readAttributes(root, selfClosing)) return false;
    if (!selfClosing) {
        stack.push_back({rootName, &root});
        texts[0].reset();
    }

    while (!stack.empty()) {
        TextBuffer& text = texts[stack.size() - 1];
        if (!readText(text)) return false;
        if (p_ >= end_) return false;  // unclosed element
        // p_ is at '<'.
        char next = p_ + 1 < end_ ? p_[1] : '\0';
        if (next == '!' && startsWith("<!--")) {
            p_ += 4;
            if (!skipPast("-->")) return false;
        } else if (next == '!' && startsWith("<![CDATA[")) {
            p_ += 9;
            std::string_view rest(p_, size_t(end_ - p_));
            size_t close = rest.find("]]>");
            if (close == std::string_view::npos) return false;
            text.bytes.append(p_, close);
            if (close > 0) text.keep = text.bytes.size();
            p_ += close + 3;
        } else if (next == '?') {
            p_ += 2;
            if (!skipPast("?>")) return false;
        } else if (next == '/') {
            p_ += 2;
            std::string_view name;
            if (!readName(name) || name != stack.back().name) return false;
            skipSpace();
            if (p_ >= end_ || *p_ != '>') return false;
            ++p_;
            finishText(*stack.back().node, text);
            stack.pop_back();
        } else {
            ++p_;
            std::string_view name;
            if (!readName(name)) return false;
            if (int(stack.size()) >= MarkupParser::kMaxDepth) return false;
            bool made = false;
            Data& first = stack.back().node->childMade(name, made);
            Data& node = made ? first : first.addElement();
            if (!readAttributes(node, selfClosing)) return false;
            if (!selfClosing) {
                stack.push_back({name, &node});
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
