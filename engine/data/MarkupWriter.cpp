#include "engine/data/MarkupWriter.h"

#include "engine/data/Data.h"

namespace keld {

namespace {

// The names the reader takes back, which may begin with '.' as emitter keys
// do, or with a digit as the nine-slice keys do.
bool isMarkupName(std::string_view name) {
    if (name.empty()) return false;
    for (size_t k = 0; k < name.size(); ++k) {
        unsigned char c = (unsigned char)name[k];
        bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c == '.' || c >= 0x80 ||
                     (c >= '0' && c <= '9');
        bool other = c == '-';
        if (!start && !(k > 0 && other)) return false;
    }
    return true;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void appendReference(std::string& out, unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    out += "&#x";
    if (c >= 16) out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
    out.push_back(';');
}

void appendText(std::string& out, const std::string& text) {
    size_t first = 0;
    while (first < text.size() && isSpace(text[first])) ++first;
    size_t last = text.size();
    while (last > first && isSpace(text[last - 1])) --last;
    for (size_t k = 0; k < text.size(); ++k) {
        unsigned char c = (unsigned char)text[k];
        bool edge = k < first || k >= last;
        if (edge || (c < 0x20 && c != '\t' && c != '\n') || c == '\r') {
            appendReference(out, c);
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out.push_back(char(c));
        }
    }
}

// holdsList: the node is the first occurrence of its name, so its further
// occurrences are written by the caller; any other node cannot have them.
bool writeNode(std::string& out, const Data& node, std::string_view name, bool holdsList) {
    if (!holdsList && node.count() > 1) return false;
    out.push_back('<');
    out += name;
    if (node.text().empty() && node.children().empty()) {
        out += "/>";
        return true;
    }
    out.push_back('>');
    if (node.text().find('\0') != std::string::npos) return false;  // markup cannot carry it
    appendText(out, node.text());
    for (const auto& [key, child] : node.children()) {
        if (!isMarkupName(key)) return false;
        int occurrences = child.count();
        if (occurrences == 0) occurrences = 1;  // an empty child still exists
        for (int k = 0; k < occurrences; ++k) {
            if (!writeNode(out, child.element(k), key, k == 0)) return false;
        }
    }
    out += "</";
    out += name;
    out.push_back('>');
    return true;
}

}  // namespace

std::string writeMarkup(const Data& node, std::string_view rootName) {
    std::string out;
    if (!isMarkupName(rootName) || !writeNode(out, node, rootName, false)) return {};
    return out;
}

}  // namespace keld
