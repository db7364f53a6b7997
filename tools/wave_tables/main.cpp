// keld_wave_tables SEED OUT: writes the wave rows that are not typed by hand
// (campaign levels 1-4 and 6-48, the middle of the co-op and endless table)
// as a header of constant rows. Run once by hand; the output is committed
// and the game never runs this. Every choice draws from one seeded
// SplitMix64 stream, so a seed always gives the same file.
//
// Campaign rows are fitted so each wave's strength (WaveStrength.h) lies
// on a geometric curve through the hand-typed waves 1, 6 and 50, in a
// window narrower than one step of the curve: the chain grows strictly.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/campaign/world/WaveTablesAuthored.h"
#include "tools/wave_tables/WaveStrength.h"

namespace {

using keld::WaveRow;
namespace wt = keld::wave_tables;

class Draws {
public:
    explicit Draws(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo to hi inclusive.
    int32_t range(int32_t lo, int32_t hi) {
        if (hi <= lo) return lo;
        return lo + int32_t(next() % uint64_t(hi - lo + 1));
    }
    bool chance(int32_t percent) { return range(1, 100) <= percent; }

private:
    uint64_t state_;
};

// The kinds the enemy fields, in the order the campaign meets them: the
// skeletons and ghouls (1010 and 1011 have no recipe), the goblins, the
// horde (1045 belongs to the enemy keep alone), the elites (1109, the
// Bannerman, is no enemy).
std::vector<int32_t> enemyKinds() {
    std::vector<int32_t> kinds;
    for (int32_t k = 1000; k <= 1053; ++k) {
        if (k != 1010 && k != 1011 && k != 1045) kinds.push_back(k);
    }
    for (int32_t k = 1106; k <= 1120; ++k) {
        if (k != 1109) kinds.push_back(k);
    }
    return kinds;
}

// How many of enemyKinds() a campaign wave may use: the first seven waves
// stay within 1000-1016 (the first 15), the rest widen to all by wave 45.
int32_t kindReach(int32_t id, int32_t poolSize) {
    if (id <= 6) return std::min(15, 3 + 2 * id);
    return std::min(poolSize, 15 + int32_t(std::lround((id - 6) * 50.0 / 38.0)));
}

int32_t drawKind(Draws& d, const std::vector<int32_t>& pool, int32_t reach) {
    // Half the rows bring the wave's newer kinds, half any it knows.
    const int32_t lo = d.chance(50) ? reach - std::max(1, reach / 3) : 0;
    return pool[size_t(d.range(lo, reach - 1))];
}

int32_t roundTo(int32_t value, int32_t step) { return value / step * step; }

struct Shape {
    std::vector<WaveRow> rows;
    // Rows without a total: the intervals the fit stretches.
    std::vector<bool> stream;
};

Shape drawCampaignShape(Draws& d, int32_t id, const std::vector<int32_t>& pool) {
    const bool siege = wt::isDefendAndSiegeWave(id);
    const int32_t duration = int32_t(wt::kCampaignDurations[id]);
    const int32_t horizon = duration > 0 ? duration : 480;
    const int32_t reach = kindReach(id, int32_t(pool.size()));
    const int32_t maxCount = 1 + id / 8;
    const int32_t rowCount =
        siege ? std::min(14, 8 + id / 10 + d.range(0, 2)) : std::clamp(4 + id / 5 + d.range(0, 2), 4, 14);
    Shape s;
    // An opening burst at once.
    const int32_t opening = d.range(1, std::min(5, 1 + id / 4));
    s.rows.push_back({opening, drawKind(d, pool, reach), opening, false, 1, float(d.range(1, 2)), 0, 0});
    s.stream.push_back(false);
    for (int32_t i = 1; i < rowCount; ++i) {
        WaveRow r;
        r.kind = drawKind(d, pool, reach);
        r.grouped = d.chance(35);
        // Two streams at least, then streams and bursts.
        const bool stream = i <= 2 || d.chance(60);
        if (stream) {
            r.count = d.range(1, maxCount);
            r.total = -1;
            r.minInterval = float(d.range(5, 40 + id));
            r.maxInterval = r.minInterval + float(d.range(0, 15));
            r.firstDelay = float(roundTo(d.range(0, horizon * 6 / 10), 10));
        } else {
            r.count = d.range(2, std::min(10, 2 + id / 4));
            r.total = std::min(10, r.count * d.range(1, 2));
            r.minInterval = float(d.range(1, 15));
            r.maxInterval = r.minInterval + float(d.range(0, 10));
            r.firstDelay = float(roundTo(d.range(horizon / 5, horizon * 85 / 100), 10));
        }
        // Now and then a stream gives way after a few minutes.
        if (stream && d.chance(10)) r.stopAfter = float(roundTo(d.range(100, 300), 10));
        s.rows.push_back(r);
        s.stream.push_back(stream);
    }
    return s;
}

// The shape with its streams' intervals stretched by `factor`.
std::vector<WaveRow> stretched(const Shape& s, double factor) {
    std::vector<WaveRow> rows = s.rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!s.stream[i]) continue;
        const float lo = std::clamp(std::round(float(s.rows[i].minInterval * factor)), 1.0f, 300.0f);
        const float hi = std::clamp(std::round(float(s.rows[i].maxInterval * factor)), lo, 300.0f);
        rows[i].minInterval = lo;
        rows[i].maxInterval = hi;
    }
    return rows;
}

// Every burst can come before the countdown ends.
bool fitsCountdown(const std::vector<WaveRow>& rows, float duration) {
    if (duration <= 0.0f) return true;
    return std::all_of(rows.begin(), rows.end(),
                       [&](const WaveRow& r) { return r.firstDelay + r.minInterval <= duration; });
}

std::vector<WaveRow> fitCampaignWave(Draws& d, int32_t id, const std::vector<int32_t>& pool, double lo,
                                     double hi) {
    const int32_t level = wt::kCampaignEnemyLevels[id];
    for (int32_t attempt = 0; attempt < 20000; ++attempt) {
        const Shape s = drawCampaignShape(d, id, pool);
        // Strength falls as the factor grows; take the first inside the window.
        for (double factor = 0.3; factor <= 4.0; factor *= 1.01) {
            std::vector<WaveRow> rows = stretched(s, factor);
            const double strength = wt::waveStrength(rows, level);
            if (strength < lo) break;
            if (strength < hi && fitsCountdown(rows, wt::kCampaignDurations[id])) return rows;
        }
    }
    std::fprintf(stderr, "keld_wave_tables: no table for level %d within %.1f to %.1f\n", id, lo, hi);
    std::exit(1);
}

// Rows 11 to 47 of the co-op and endless table, in phases by first delay:
// 200 s, 400-600 s, 800-1000 s, 1200 s, 1400 s and 1600 s. 25 of them stop
// after 200-1800 s; the thirteenth is 4 x 1022 and one is 7 x 1035 of 5.
std::vector<WaveRow> drawEndlessMiddle(Draws& d, const std::vector<int32_t>& pool) {
    struct Phase {
        int32_t rows, firstFrom, firstTo, lastKind;
    };
    constexpr Phase kPhases[] = {{6, 200, 200, 1030},   {9, 400, 600, 1040}, {9, 800, 1000, 1053},
                                 {5, 1200, 1200, 1053}, {4, 1400, 1400, 1053}, {4, 1600, 1600, 1053}};
    std::vector<WaveRow> rows;
    int32_t phaseIndex = 0;
    std::vector<int32_t> heavyPositions;
    for (const Phase& p : kPhases) {
        int32_t reach = 0;
        while (reach < int32_t(pool.size()) && pool[size_t(reach)] <= p.lastKind) ++reach;
        std::vector<int32_t> delays;
        for (int32_t i = 0; i < p.rows; ++i) delays.push_back(roundTo(d.range(p.firstFrom, p.firstTo), 50));
        std::sort(delays.begin(), delays.end());
        delays.front() = p.firstFrom;
        delays.back() = p.firstTo;
        for (int32_t i = 0; i < p.rows; ++i) {
            WaveRow r;
            r.kind = drawKind(d, pool, reach);
            r.count = d.range(1, std::min(10, 3 + phaseIndex));
            r.total = d.chance(25) ? d.range(r.count, 10) : -1;
            r.grouped = d.chance(40);
            r.minInterval = float(d.range(20, 90 + 20 * phaseIndex));
            r.maxInterval = std::min(300.0f, r.minInterval + float(d.range(5, 60)));
            r.firstDelay = float(delays[size_t(i)]);
            if (phaseIndex == 1) heavyPositions.push_back(int32_t(rows.size()));
            rows.push_back(r);
        }
        ++phaseIndex;
    }
    // The thirteenth row of the whole table is the third of the middle.
    rows[2].kind = wt::kEndlessThirteenthKind;
    rows[2].count = wt::kEndlessThirteenthCount;
    WaveRow& heavy = rows[size_t(heavyPositions[size_t(d.range(0, int32_t(heavyPositions.size()) - 1))])];
    heavy.kind = 1035;
    heavy.count = 7;
    heavy.total = 5;
    // Which rows stop: a draw of 25 positions out of the 37.
    std::vector<int32_t> order;
    for (int32_t i = 0; i < int32_t(rows.size()); ++i) order.push_back(i);
    for (int32_t i = int32_t(order.size()) - 1; i > 0; --i) std::swap(order[size_t(i)], order[size_t(d.range(0, i))]);
    for (int32_t i = 0; i < 25; ++i) rows[size_t(order[size_t(i)])].stopAfter = float(roundTo(d.range(200, 1800), 50));
    return rows;
}

std::string rowText(const WaveRow& r) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "{%d, %d, %d, %s, %d, %d, %d, %d}", r.count, r.kind, r.total,
                  r.grouped ? "true" : "false", int32_t(r.minInterval), int32_t(r.maxInterval),
                  int32_t(r.firstDelay), int32_t(r.stopAfter));
    return buffer;
}

void writeRows(std::string& out, const std::string& name, const std::vector<WaveRow>& rows) {
    out += "inline constexpr WaveRow " + name + "[] = {\n";
    for (const WaveRow& r : rows) out += "    " + rowText(r) + ",\n";
    out += "};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: keld_wave_tables SEED OUT\n");
        return 2;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long seed = std::strtoull(argv[1], &end, 10);
    if (errno != 0 || end == argv[1] || *end != '\0') {
        std::fprintf(stderr, "keld_wave_tables: bad seed \"%s\"\n", argv[1]);
        return 2;
    }
    Draws d(seed);
    const std::vector<int32_t> pool = enemyKinds();

    const double first = wt::waveStrength(wt::kWave1Rows, wt::kCampaignEnemyLevels[0]);
    const double sixth = wt::waveStrength(wt::kWave6Rows, wt::kCampaignEnemyLevels[5]);
    const double last = wt::waveStrength(wt::kWave50Rows, wt::kCampaignEnemyLevels[49]);
    if (!(first < sixth && sixth < last)) {
        std::fprintf(stderr, "keld_wave_tables: the typed waves do not grow (%.1f, %.1f, %.1f)\n", first, sixth,
                     last);
        return 1;
    }

    std::string out;
    out += "// Generated by tools/wave_tables (keld_wave_tables), seed " + std::to_string(seed) +
           ": keld_wave_tables " + std::to_string(seed) + " game/campaign/world/WaveTablesGenerated.h\n";
    out += "#pragma once\n";
    out += "// The wave rows not typed by hand. Do not edit: run the tool again.\n";
    out += "// Columns: count, kind, total, grouped, minInterval, maxInterval, firstDelay, stopAfter.\n\n";
    out += "#include <cstdint>\n#include <span>\n\n#include \"game/campaign/world/WaveTables.h\"\n\n";
    out += "namespace keld::wave_tables {\n\n";

    std::vector<int32_t> ids;
    for (int32_t id = 1; id <= 48; ++id) {
        if (id == 5) continue;
        // The curve through the typed waves, one step of it per level.
        const bool early = id < 5;
        const double from = early ? first : sixth;
        const double step = early ? std::pow(sixth / first, 1.0 / 5.0) : std::pow(last / sixth, 1.0 / 44.0);
        const double target = from * std::pow(step, early ? id : id - 5);
        const std::vector<WaveRow> rows = fitCampaignWave(d, id, pool, target, target * (1.0 + 0.8 * (step - 1.0)));
        std::printf("level %2d: %2zu rows, strength %.1f\n", id, rows.size(),
                    wt::waveStrength(rows, wt::kCampaignEnemyLevels[id]));
        writeRows(out, "kLevel" + std::to_string(id) + "Rows", rows);
        out += "\n";
        ids.push_back(id);
    }
    out += "// Rows 11 to 47 of the co-op and endless table.\n";
    writeRows(out, "kEndlessMiddleRows", drawEndlessMiddle(d, pool));
    out += "\nstruct GeneratedRows {\n    int32_t levelId;\n    std::span<const WaveRow> rows;\n};\n";
    out += "inline constexpr GeneratedRows kGeneratedLevels[] = {\n";
    for (int32_t id : ids) out += "    {" + std::to_string(id) + ", kLevel" + std::to_string(id) + "Rows},\n";
    out += "};\n\n}  // namespace keld::wave_tables\n";

    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file) {
        std::fprintf(stderr, "keld_wave_tables: cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "keld_wave_tables: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
