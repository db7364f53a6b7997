#include "framework/projectiles/ProjectileHitGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/data/DataCollection.h"
#include "framework/fighters/Game3DModel.h"

namespace keld {

namespace {
// Far-off members share the border cells rather than growing the grid.
constexpr int32_t kMaxCellsPerSide = 256;
}  // namespace

int32_t ProjectileHitGrid::cellOf(float v, float origin) const {
    const float c = std::floor((v - origin) / cellSize_);
    if (!(c >= 0.0f)) return 0;
    return int32_t(std::min(c, float(kMaxCellsPerSide - 1)));
}

void ProjectileHitGrid::rebuild(DataCollection* candidates) {
    collection_ = candidates;
    members_.clear();
    entries_.clear();
    maxRadius_ = 0.0f;
    columns_ = rows_ = 0;
    if (!candidates) return;
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    int32_t order = 0;
    for (Object* o : *candidates) {
        auto* m = static_cast<Game3DModel*>(o);
        if (!std::isfinite(m->x) || !std::isfinite(m->z)) {
            ++order;
            continue;
        }
        if (members_.empty()) {
            minX = maxX = m->x;
            minZ = maxZ = m->z;
        }
        minX = std::min(minX, m->x);
        maxX = std::max(maxX, m->x);
        minZ = std::min(minZ, m->z);
        maxZ = std::max(maxZ, m->z);
        maxRadius_ = std::max(maxRadius_, m->radius);
        members_.push_back({order++, m});
    }
    if (members_.empty()) return;
    originX_ = minX;
    originZ_ = minZ;
    columns_ = cellOf(maxX, originX_) + 1;
    rows_ = cellOf(maxZ, originZ_) + 1;
    starts_.assign(size_t(columns_) * size_t(rows_) + 1, 0);
    for (const Entry& e : members_) {
        ++starts_[size_t(cellOf(e.member->z, originZ_)) * size_t(columns_) + size_t(cellOf(e.member->x, originX_)) + 1];
    }
    for (size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
    entries_.resize(members_.size());
    // Fill in collection order, so each cell is ordered too.
    fill_.assign(starts_.begin(), starts_.end() - 1);
    for (const Entry& e : members_) {
        const size_t cell = size_t(cellOf(e.member->z, originZ_)) * size_t(columns_) + size_t(cellOf(e.member->x, originX_));
        entries_[size_t(fill_[cell]++)] = e;
    }
}

void ProjectileHitGrid::query(float minX, float minZ, float maxX, float maxZ, std::vector<Game3DModel*>& out) const {
    out.clear();
    if (columns_ == 0 || !(minX <= maxX) || !(minZ <= maxZ)) return;
    const int32_t c0 = cellOf(minX, originX_), c1 = std::min(cellOf(maxX, originX_), columns_ - 1);
    const int32_t r0 = cellOf(minZ, originZ_), r1 = std::min(cellOf(maxZ, originZ_), rows_ - 1);
    found_.clear();
    for (int32_t r = r0; r <= r1; ++r) {
        for (int32_t c = c0; c <= c1; ++c) {
            const size_t cell = size_t(r) * size_t(columns_) + size_t(c);
            for (int32_t i = starts_[cell]; i < starts_[cell + 1]; ++i) found_.push_back(entries_[size_t(i)]);
        }
    }
    std::sort(found_.begin(), found_.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (const Entry& e : found_) out.push_back(e.member);
}

}  // namespace keld
