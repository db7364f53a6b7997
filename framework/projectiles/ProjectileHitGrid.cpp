#include "framework/projectiles/ProjectileHitGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/data/DataCollection.h"
#include "framework/fighters/Game3DModel.h"

namespace keld {

namespace {
// Far-off members share the border cells rather than growing the grid.
constexpr int32_t kMaxCellsPerSide = 256;

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

struct PooledGrid {
    ProjectileHitGrid grid;
    uint64_t lastUse = 0;
};
}  // namespace

ProjectileHitGrid& ProjectileHitGrid::forCandidates(DataCollection* candidates) {
    // Each team's enemies, the friendly targets and a few more.
    static auto* pool = new std::array<PooledGrid, 8>();
    static uint64_t uses = 0;
    PooledGrid* slot = nullptr;
    for (PooledGrid& p : *pool) {
        if (p.grid.collection() == candidates) {
            slot = &p;
            break;
        }
    }
    if (!slot) {
        slot = &pool->front();
        for (PooledGrid& p : *pool) {
            if (p.lastUse < slot->lastUse) slot = &p;
        }
    }
    slot->lastUse = ++uses;
    slot->grid.bringUpToDate(candidates);
    return slot->grid;
}

DataCollection* ProjectileHitGrid::collection() const { return collection_.get(); }

int32_t ProjectileHitGrid::cellOf(float v, float origin) const {
    const float c = std::floor((v - origin) / cellSize_);
    if (!(c >= 0.0f)) return 0;
    return int32_t(std::min(c, float(kMaxCellsPerSide - 1)));
}

void ProjectileHitGrid::rebuild(DataCollection* candidates) {
    ++builds_;
    collection_.reset(candidates);
    revision_ = candidates ? candidates->revision() : 0;
    members_.clear();
    entries_.clear();
    moved_.clear();
    maxRadius_ = 0.0f;
    columns_ = rows_ = 0;
    if (!candidates) return;
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    bool any = false;
    for (Object* o : *candidates) {
        auto* m = static_cast<Game3DModel*>(o);
        const Member e{m, m->x + m->centerOffset[0], m->z + m->centerOffset[2], m->radius};
        members_.push_back(e);
        if (!std::isfinite(e.cx) || !std::isfinite(e.cz)) continue;
        if (!any) {
            minX = maxX = e.cx;
            minZ = maxZ = e.cz;
            any = true;
        }
        minX = std::min(minX, e.cx);
        maxX = std::max(maxX, e.cx);
        minZ = std::min(minZ, e.cz);
        maxZ = std::max(maxZ, e.cz);
        maxRadius_ = std::max(maxRadius_, e.radius);
    }
    // A query's worst case (every member, the moved ones twice) fits
    // without growing while the members stay the same.
    found_.reserve(2 * members_.size());
    if (!any) return;
    originX_ = minX;
    originZ_ = minZ;
    columns_ = cellOf(maxX, originX_) + 1;
    rows_ = cellOf(maxZ, originZ_) + 1;
    starts_.assign(size_t(columns_) * size_t(rows_) + 1, 0);
    const auto cellOfMember = [this](const Member& e) {
        return size_t(cellOf(e.cz, originZ_)) * size_t(columns_) + size_t(cellOf(e.cx, originX_));
    };
    size_t binned = 0;
    for (const Member& e : members_) {
        if (!std::isfinite(e.cx) || !std::isfinite(e.cz)) continue;
        ++starts_[cellOfMember(e) + 1];
        ++binned;
    }
    for (size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
    entries_.resize(binned);
    // Fill in collection order, so each cell is ordered too.
    fill_.assign(starts_.begin(), starts_.end() - 1);
    for (size_t i = 0; i < members_.size(); ++i) {
        const Member& e = members_[i];
        if (!std::isfinite(e.cx) || !std::isfinite(e.cz)) continue;
        entries_[size_t(fill_[cellOfMember(e)]++)] = int32_t(i);
    }
}

void ProjectileHitGrid::bringUpToDate(DataCollection* candidates) {
    DataCollection* own = collection_.get();
    if (!candidates || own != candidates || candidates->revision() != revision_) {
        rebuild(candidates);
        return;
    }
    // The members stay alive while the revision holds: each is read in place.
    moved_.clear();
    const size_t limit = members_.size() / 8;
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < members_.size(); ++i) {
        // The members are large objects far apart: fetch ahead of the compare.
        if (i + kAhead < members_.size()) {
            const Game3DModel* next = members_[i + kAhead].member;
            __builtin_prefetch(&next->x);
            __builtin_prefetch(&next->centerOffset[0]);
            __builtin_prefetch(&next->radius);
        }
        const Member& e = members_[i];
        const Game3DModel& m = *e.member;
        if (sameBits(m.x + m.centerOffset[0], e.cx) && sameBits(m.z + m.centerOffset[2], e.cz) &&
            sameBits(m.radius, e.radius)) {
            continue;
        }
        if (moved_.size() >= limit) {
            rebuild(candidates);
            return;
        }
        moved_.push_back(int32_t(i));
    }
}

void ProjectileHitGrid::query(float minX, float minZ, float maxX, float maxZ, std::vector<Game3DModel*>& out) const {
    out.clear();
    out.reserve(members_.size());
    found_.clear();
    if (columns_ > 0 && minX <= maxX && minZ <= maxZ) {
        const int32_t c0 = cellOf(minX, originX_), c1 = std::min(cellOf(maxX, originX_), columns_ - 1);
        const int32_t r0 = cellOf(minZ, originZ_), r1 = std::min(cellOf(maxZ, originZ_), rows_ - 1);
        // A box past the grid's far edge meets no cell.
        for (int32_t r = r0; c0 <= c1 && r <= r1; ++r) {
            const size_t row = size_t(r) * size_t(columns_);
            found_.insert(found_.end(), entries_.begin() + starts_[row + size_t(c0)],
                          entries_.begin() + starts_[row + size_t(c1) + 1]);
        }
    }
    if (found_.empty() && moved_.empty()) return;
    found_.insert(found_.end(), moved_.begin(), moved_.end());
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    for (int32_t i : found_) out.push_back(members_[size_t(i)].member);
}

}  // namespace keld
