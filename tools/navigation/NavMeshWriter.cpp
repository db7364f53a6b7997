// Navigation data bytes, the polygon text and the generated meshes.
#include "tools/navigation/NavMeshWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace keld::navtools {

namespace {

void appendInt(std::string& out, int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }
void appendFloat(std::string& out, float value) { out.append(reinterpret_cast<const char*>(&value), 4); }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into its words.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isSpace(line[at])) ++at;
        const size_t start = at;
        while (at < line.size() && !isSpace(line[at])) ++at;
        if (at > start) words.push_back(line.substr(start, at - start));
    }
    return words;
}

bool parseMask(std::string_view word, uint32_t& mask) {
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), mask, base);
    return error == std::errc() && end == word.data() + word.size();
}

bool parseCoordinate(std::string_view word, float& value) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size() && std::isfinite(value);
}

}  // namespace

std::string writeNavMeshBytes(const std::vector<NavPolygon>& polygons, bool header, int32_t version) {
    std::string out;
    if (header) {
        out.append("NAVM", 4);
        appendInt(out, version);
    }
    appendInt(out, int32_t(polygons.size()));
    for (const NavPolygon& polygon : polygons) {
        if (header) appendInt(out, int32_t(polygon.layerMask));
        appendInt(out, int32_t(polygon.points.size()));
        for (const PointXZ& p : polygon.points) {
            appendFloat(out, p.x);
            appendFloat(out, 0.0f);
            appendFloat(out, p.z);
        }
    }
    return out;
}

bool parseNavPolygonText(std::string_view text, std::vector<NavPolygon>& polygons, std::string& error) {
    polygons.clear();
    int32_t number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty() || words[0][0] == '#') continue;
        NavPolygon polygon;
        if (!parseMask(words[0], polygon.layerMask)) {
            error = "line " + std::to_string(number) + ": the layer mask is not a number";
            return false;
        }
        if (words.size() % 2 == 0) {
            error = "line " + std::to_string(number) + ": the coordinates are not x z pairs";
            return false;
        }
        for (size_t i = 1; i < words.size(); i += 2) {
            PointXZ p;
            if (!parseCoordinate(words[i], p.x) || !parseCoordinate(words[i + 1], p.z)) {
                error = "line " + std::to_string(number) + ": a coordinate is not a finite number";
                return false;
            }
            polygon.points.push_back(p);
        }
        polygons.push_back(std::move(polygon));
    }
    error.clear();
    return true;
}

std::string writeNavGridBytes(float cellSize, float cornerX, float cornerZ, int32_t rows, int32_t columns,
                              const std::vector<int8_t>& cells) {
    std::string out;
    appendFloat(out, cellSize);
    appendFloat(out, cornerX);
    appendFloat(out, cornerZ);
    appendInt(out, rows);
    appendInt(out, columns);
    out.append(reinterpret_cast<const char*>(cells.data()), cells.size());
    return out;
}

bool parseNavGridText(std::string_view text, NavGridText& grid, std::string& error) {
    grid = {};
    int32_t number = 0;
    bool headerRead = false;
    size_t at = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty() || words[0][0] == '#') continue;
        if (!headerRead) {
            if (words.size() != 5) return fail("the first line needs cell size, corner x, corner z, rows and columns");
            int32_t counts[2];
            for (int i = 0; i < 2; ++i) {
                const std::string_view word = words[size_t(3 + i)];
                const auto [stop, problem] = std::from_chars(word.data(), word.data() + word.size(), counts[i]);
                if (problem != std::errc() || stop != word.data() + word.size() || counts[i] < 0)
                    return fail("rows and columns are counts");
            }
            if (!parseCoordinate(words[0], grid.cellSize) || !parseCoordinate(words[1], grid.cornerX) ||
                !parseCoordinate(words[2], grid.cornerZ))
                return fail("the cell size and the corner are not finite numbers");
            if (int64_t(counts[0]) * counts[1] > (int64_t(1) << 28)) return fail("the grid is too large");
            grid.rows = counts[0];
            grid.columns = counts[1];
            grid.cells.reserve(size_t(grid.rows) * size_t(grid.columns));
            headerRead = true;
            continue;
        }
        if (int64_t(grid.cells.size()) >= int64_t(grid.rows) * grid.columns) return fail("more rows than the grid has");
        if (int64_t(words.size()) != grid.columns)
            return fail("a row needs " + std::to_string(grid.columns) + " cell values");
        for (const std::string_view word : words) {
            int32_t value = 0;
            const auto [stop, problem] = std::from_chars(word.data(), word.data() + word.size(), value);
            if (problem != std::errc() || stop != word.data() + word.size() || value < -128 || value > 127)
                return fail("a cell value is not a number from -128 to 127");
            grid.cells.push_back(int8_t(value));
        }
    }
    ++number;
    if (!headerRead) return fail("no grid");
    if (int64_t(grid.cells.size()) != int64_t(grid.rows) * grid.columns) return fail("rows are missing");
    error.clear();
    return true;
}

std::vector<NavPolygon> squareGridPolygons(int32_t columns, int32_t rows, float size, float originX, float originZ,
                                           const std::function<uint32_t(int32_t column, int32_t row)>& maskOf) {
    std::vector<NavPolygon> polygons;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            const float x0 = originX + float(column) * size, x1 = originX + float(column + 1) * size;
            const float z0 = originZ + float(row) * size, z1 = originZ + float(row + 1) * size;
            polygons.push_back({maskOf(column, row), {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}});
        }
    }
    return polygons;
}

std::vector<NavPolygon> castlePolygons() {
    return squareGridPolygons(20, 20, 20.0f, -200.0f, -200.0f, [](int32_t column, int32_t row) {
        auto ring = [](int32_t a, int32_t b) { return (a == 5 || a == 14) && b >= 5 && b <= 14; };
        if (!ring(column, row) && !ring(row, column)) return kCastleGround;
        const bool gate = (column == 9 && row == 5) || (column == 5 && row == 9) || (column == 10 && row == 14) ||
                          (column == 14 && row == 10);
        return gate ? kCastleGate : kCastleWall;
    });
}

}  // namespace keld::navtools
