#pragma once
// Documents the data-tree benchmarks parse: generated, so every run (and every
// peer in it) reads the same bytes.

#include <cstdint>
#include <string>

namespace keld::bench {

// A data file of scenes with object lists, attributes and short texts.
inline std::string makeMarkup(size_t target) {
    std::string s = "<?xml version=\"1.0\"?>\n<keld>\n  <version>2</version>\n";
    for (int scene = 0; s.size() < target; ++scene) {
        s += "  <scenes name=\"scene" + std::to_string(scene) + "\">\n";
        for (int k = 0; k < 20; ++k) {
            s += "    <objects name=\"obj" + std::to_string(k) + "\" type=\"uicomponent\" en=\"1\">\n";
            s += "      <self type=\"base\" ori=\"" + std::to_string(k % 27) + "\" x=\"10.5\" y=\"-4\"/>\n";
            s += "      <label><type>button</type><text>Press &amp; hold</text><w>120</w></label>\n";
            s += "    </objects>\n";
        }
        s += "  </scenes>\n";
    }
    return s + "</keld>\n";
}

// A server-like reply: arrays of objects with numbers, strings and escapes.
inline std::string makeJson(size_t target) {
    std::string s = "{\"time\":1700000000,\"messages\":[";
    for (int k = 0; s.size() < target; ++k) {
        if (k) s += ',';
        s += "{\"id\":" + std::to_string(k) + ",\"message\":\"Line one\\nline \\u00e9 two\",\"weight\":" +
             std::to_string(k) + ".25,\"tags\":[\"a\",\"b\",true,null],\"big\":9007199254740993}";
    }
    return s + "]}";
}

// Small deterministic generator (the benchmarks must not depend on the
// library's random engines' exact sequences).
struct TextRandom {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

// Mixed JSON as games and servers send it: nested objects of every value
// kind, with keys of several lengths, short and long strings (some escaped),
// integers, decimals, booleans and nulls, pretty-printed in part.
inline constexpr const char* kMixedKeys[] = {"id", "name", "type", "x", "y", "level", "enabled", "description",
                                             "position", "rotation", "children", "tags", "cost", "owner", "hp",
                                             "maxHealthPoints", "unlockedAtLevel", "texture", "scale", "flags"};
inline constexpr const char* kMixedWords[] = {"castle", "tower", "gate", "wall", "hero", "archer", "knight",
                                              "dragon", "stone", "iron", "gold", "banner", "keep", "moat"};

inline std::string makeMixedJson(size_t target, uint64_t seed = 7) {
    TextRandom r{seed};
    std::string s;
    s.reserve(target + 4096);
    auto word = [&] { s += kMixedWords[r.below(14)]; };
    auto number = [&] {
        switch (r.below(4)) {
        case 0: s += std::to_string(r.below(100)); break;
        case 1: s += std::to_string(int(r.below(2000000)) - 1000000); break;
        case 2: s += std::to_string(r.below(1000)) + "." + std::to_string(r.below(1000)); break;
        default: s += "-" + std::to_string(r.below(10)) + "." + std::to_string(100000 + r.below(900000)) + "e-3";
        }
    };
    auto string = [&] {
        s += '"';
        const uint32_t kind = r.below(10);
        if (kind < 6) {
            word();
        } else if (kind < 9) {
            for (uint32_t w = 0, n = 4 + r.below(12); w < n; ++w) {
                if (w) s += ' ';
                word();
            }
        } else {
            word();
            s += "\\n\\\"quoted\\\" \\u00e9t\\u00e9 \\ud83d\\ude00 ";
            word();
        }
        s += '"';
    };
    // One record: an object of 4 to 12 members, some nested.
    auto record = [&](auto& self, int depth) -> void {
        s += '{';
        const uint32_t members = 4 + r.below(9);
        const uint32_t offset = r.below(20);  // 7 and 20 are coprime: no key twice
        for (uint32_t m = 0; m < members; ++m) {
            if (m) s += depth == 0 ? ",\n  " : ",";
            s += '"';
            s += kMixedKeys[(m * 7 + offset) % 20];
            s += "\":";
            const uint32_t kind = r.below(16);
            if (kind < 5) {
                number();
            } else if (kind < 10) {
                string();
            } else if (kind < 11) {
                s += r.below(2) ? "true" : "false";
            } else if (kind < 12) {
                s += "null";
            } else if (kind < 14 || depth >= 2) {
                s += '[';
                for (uint32_t e = 0, n = r.below(8); e < n; ++e) {
                    if (e) s += ',';
                    if (r.below(2)) number();
                    else string();
                }
                s += ']';
            } else {
                self(self, depth + 1);
            }
        }
        s += '}';
    };
    s += "{\"version\":3,\"records\":[\n";
    for (bool first = true; s.size() < target; first = false) {
        if (!first) s += ",\n";
        record(record, 0);
    }
    s += "\n]}";
    return s;
}

// Number-heavy JSON: one flat array of integers and decimals of a few digits
// each, like vertex channels or tables of stats (about 7 bytes a number).
inline std::string makeNumberJson(size_t target, uint64_t seed = 11) {
    TextRandom r{seed};
    std::string s = "[";
    s.reserve(target + 64);
    for (bool first = true; s.size() < target; first = false) {
        if (!first) s += ',';
        if (r.below(2)) {
            s += std::to_string(int(r.below(200000)) - 100000);
        } else {
            s += std::to_string(int(r.below(2000)) - 1000) + "." + std::to_string(r.below(1000));
        }
    }
    return s + "]";
}

}  // namespace keld::bench
