// A path's waypoints, its walker, and the choice of search.
#include "engine/navigation/Path.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Angles.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/NavMesh.h"

namespace keld {

namespace {

float distance3(float ax, float ay, float az, float bx, float by, float bz) {
    const float dx = bx - ax, dy = by - ay, dz = bz - az;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

Path::Path() : waypoints_(20) {}

void Path::setNavMesh(NavMesh* mesh) {
    searchDisabled_ = 0;
    mesh_.reset(mesh);
    grid_ = nullptr;
}

void Path::setNavGrid(NavGrid* grid, float step, float weight) {
    searchDisabled_ = 0;
    mesh_.reset();
    grid_ = grid;
    step_ = step;
    weight_ = weight;
}

void Path::clear() {
    count_ = 0;
    index_ = 0;
    travelled_ = 0.0f;
    total_ = 0.0f;
    fraction_ = 0.0f;
    finished_ = incomplete_ = failed_ = false;
    researchStalled_ = false;
    start_ = {};
    end_ = {};
}

void Path::find(float sx, float sy, float sz, float ex, float ey, float ez) {
    researchStalled_ = false;
    start_ = {sx, sy, sz};
    end_ = {ex, ey, ez};
    search();
}

void Path::search() {
    count_ = 0;
    index_ = 0;
    travelled_ = 0.0f;
    total_ = 0.0f;
    fraction_ = 0.0f;
    finished_ = incomplete_ = failed_ = false;
    const Vector3 from = start_, to = end_;
    bool found = false;
    if (searchDisabled_ != 0) {
        found = false;
    } else if (const NavMesh* mesh = mesh_.get()) {
        const Vector3 start{from.x, 0.0f, from.y}, end{to.x, 0.0f, to.y};
        if (mesh->formatVersion() == 0)
            found = findOnMeshMidpoints(*mesh, start, end, *this);
        else if (mesh->useWayPointGraph())
            found = findOnWayPointGraph(*mesh, start, end, *this);
        else if (mesh->samplePortals())
            found = findOnMeshSampled(*mesh, start, end, *this);
        else
            found = findOnMesh(*mesh, start, end, *this);
    } else if (grid_) {
        found = findOnGrid(*grid_, {from.x, from.y}, {to.x, to.y}, *this, true, true, noCornerCutting_, step_, weight_);
    }
    if (!found) failed_ = true;
    // The searches add their waypoints; the points given stay the path's.
    start_ = from;
    end_ = to;
}

void Path::appendPath(float sx, float sy, float sz, float ex, float ey, float ez) {
    Path leg;
    leg.smoothing_ = smoothing_;
    leg.searchDisabled_ = searchDisabled_;
    if (searchDisabled_ == 0) {
        if (grid_)
            leg.setNavGrid(grid_, step_, weight_);
        else
            leg.setNavMesh(mesh_.get());
    }
    leg.find(sx, sy, sz, ex, ey, ez);
    for (int32_t i = 0; i < leg.count_; ++i) {
        const Waypoint& w = leg.waypoints_[size_t(i)];
        addWaypoint(-1, w.x, w.y, w.z);
    }
    incomplete_ = incomplete_ || leg.incomplete_;
    failed_ = failed_ || leg.failed_;
}

Waypoint& Path::appendSlot() {
    if (size_t(count_) >= waypoints_.size()) waypoints_.resize(std::max<size_t>(20, waypoints_.size() * 2));
    return waypoints_[size_t(count_)];
}

void Path::addWaypoint(int32_t tag, float x, float y, float z) {
    researchStalled_ = false;
    if (count_ > 0) {
        const Waypoint& last = waypoints_[size_t(count_ - 1)];
        if (distance3(last.x, last.y, last.z, x, y, z) < 0.0001f) return;
    }
    Waypoint& w = appendSlot();
    w = Waypoint{x, y, z, tag, 0.0f, 0.0f, 0.0f};
    end_ = {x, y, z};
    if (count_ == 0) {
        start_ = end_;
        total_ = 0.0f;
    } else {
        Waypoint& previous = waypoints_[size_t(count_ - 1)];
        const float d = distance3(previous.x, previous.y, previous.z, x, y, z);
        previous.segment = d;
        w.cumulative = previous.cumulative + d;
        total_ = w.cumulative;
        const float dx = x - previous.x, dy = y - previous.y;
        const float heading = dx * dx + dy * dy < 0.0001f ? 0.0f : directionToHeading(0, dx, dy);
        previous.heading = heading;
        w.heading = heading;
        finished_ = false;
    }
    ++count_;
}

Vector3 Path::getPosition() const {
    if (count_ <= 0) return {};
    const Waypoint& here = waypoints_[size_t(index_)];
    if (finished_ || index_ >= count_ - 1) return {here.x, here.y, here.z};
    const Waypoint& next = waypoints_[size_t(index_) + 1];
    const float t = fraction_;
    if (smoothing_) {
        const Waypoint& p0 = waypoints_[size_t(index_ < 1 ? index_ : index_ - 1)];
        const Waypoint& p3 = waypoints_[size_t(index_ < count_ - 2 ? index_ + 2 : index_ + 1)];
        auto spline = [t](float a, float b, float c, float d) {
            return 0.5f * (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t * t +
                           (3.0f * b - a - 3.0f * c + d) * t * t * t);
        };
        return {spline(p0.x, here.x, next.x, p3.x), spline(p0.y, here.y, next.y, p3.y), spline(p0.z, here.z, next.z, p3.z)};
    }
    return {here.x + (next.x - here.x) * t, here.y + (next.y - here.y) * t, here.z + (next.z - here.z) * t};
}

void Path::advance(float distance) {
    if (count_ < 1 || finished_) return;
    if (index_ < count_ - 1) {
        travelled_ += distance;
        while (index_ < count_ - 1 && travelled_ > waypoints_[size_t(index_) + 1].cumulative) ++index_;
        travelled_ = std::min(travelled_, total_);
    }
    if (index_ < count_ - 1) {
        const Waypoint& here = waypoints_[size_t(index_)];
        fraction_ = here.segment > 0.0f ? (travelled_ - here.cumulative) / here.segment : 0.0f;
        return;
    }
    finished_ = true;
    fraction_ = 0.0f;
    if (!incomplete_ || researchStalled_) return;
    // Search on toward the end point from where the walker stands. A search
    // that ends where it began would be run again at every step: it is not.
    const Vector3 from = getPosition();
    start_ = from;
    search();
    if (count_ > 0) {
        const Waypoint& last = waypoints_[size_t(count_ - 1)];
        if (distance3(last.x, last.y, last.z, from.x, from.y, from.z) < 0.0001f) researchStalled_ = true;
    }
}

float Path::getCurrentAngle() const { return count_ <= 0 ? 0.0f : waypoints_[size_t(index_)].heading; }

}  // namespace keld
