#pragma once
// The route a moving unit follows: waypoints with their headings and
// lengths, a walker state (segment, distance travelled, fraction of the
// segment) and the search space that fills it, a navigation mesh or a zone
// cost grid. Ground paths store waypoints as (ground x, ground z, 0).
//
// Headings are degrees in [0, 360) from the ground -z axis clockwise toward
// +x, of the step between the first two coordinates (directionToHeading).

#include <cstdint>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Reference.h"

namespace keld {

class NavMesh;
class WayPointNode;
struct NavGrid;
struct SearchNode;

struct Waypoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t tag = 0;          // the searches store -1
    float heading = 0.0f;     // degrees
    float cumulative = 0.0f;  // distance along the path from the first waypoint
    float segment = 0.0f;     // distance to the next waypoint; 0 for the last
};

class Path : public ReferenceObject {
public:
    Path();
    ~Path() override = default;

    // Each clears the search-disabled word and the other search space.
    void setNavMesh(NavMesh* mesh);
    void setNavGrid(NavGrid* grid, float step, float weight);
    // Empties the path and its flags; storage, search space and options stay.
    void clear();

    // Searches from (sx, sy) to (ex, ey), ground x and z (the third values
    // are kept as the start and end points only). The mesh's format and
    // options choose the mesh search; a grid gets the grid search with
    // diagonal moves and straightening. No search space, or the search
    // disabled: failed, no waypoints.
    void find(float sx, float sy, float sz, float ex, float ey, float ez);
    // Searches a second leg with the same search space and appends it; this
    // path's incomplete and failed flags take the leg's too.
    void appendPath(float sx, float sy, float sz, float ex, float ey, float ez);
    // Appends a waypoint unless it lies within 0.0001 of the last one.
    void addWaypoint(int32_t tag, float x, float y, float z);

    // Where the walker stands: the waypoint when finished, otherwise along
    // the current segment (Catmull-Rom with smoothing, else straight).
    Vector3 getPosition() const;
    // Walks the distance along the path. At the end the path is finished; an
    // incomplete path then searches again from there toward its end point
    // (once more only after a search that got the walker anywhere).
    void advance(float distance);
    // The heading of the current waypoint; 0 for an empty path.
    float getCurrentAngle() const;

    bool isFinished() const { return finished_; }
    bool isIncomplete() const { return incomplete_; }
    bool isFailed() const { return failed_; }
    // For a fallback path drawn by the caller after a failed search.
    void markFailed() { failed_ = true; }
    int32_t getWaypointCount() const { return count_; }
    const Waypoint& getWaypoint(int32_t index) const { return waypoints_[size_t(index)]; }
    float getTotalLength() const { return total_; }
    int32_t getCurrentIndex() const { return index_; }
    float getTravelled() const { return travelled_; }
    float getSegmentFraction() const { return fraction_; }
    const Vector3& getStartPoint() const { return start_; }
    const Vector3& getEndPoint() const { return end_; }
    void setSmoothing(bool on) { smoothing_ = on; }
    void setSnap(bool on) { snap_ = on; }
    void setNoCornerCutting(bool on) { noCornerCutting_ = on; }
    void setSearchDisabled(int32_t word) { searchDisabled_ = word; }
    NavMesh* navMesh() const { return mesh_.get(); }
    NavGrid* navGrid() const { return grid_; }

    // The searches. Each gets an emptied path; failure leaves the start alone.
    static bool findOnMesh(const NavMesh& mesh, const Vector3& start, const Vector3& end, Path& path);
    static bool findOnMeshSampled(const NavMesh& mesh, const Vector3& start, const Vector3& end, Path& path);
    static bool findOnMeshMidpoints(const NavMesh& mesh, const Vector3& start, const Vector3& end, Path& path);
    static bool findOnWayPointGraph(const NavMesh& mesh, const Vector3& start, const Vector3& end, Path& path);
    static bool findOnGrid(const NavGrid& grid, PointXZ start, PointXZ end, Path& path, bool diagonal, bool straighten,
                           bool noCornerCutting, float step, float weight);
    // The graph search's step: creates or improves the node of one neighbour
    // of `node` and opens it; `gathered` counts this expansion's nodes.
    static void relaxGraphNeighbour(SearchNode* node, const WayPointNode* neighbour, uint64_t slot, PointXZ end,
                                    int64_t expansion, int32_t& gathered);

private:
    void search();
    // Grows the array for one more waypoint.
    Waypoint& appendSlot();

    float fraction_ = 0.0f;
    int32_t searchDisabled_ = 0;
    TypedReference<NavMesh> mesh_;
    NavGrid* grid_ = nullptr;
    float step_ = 1.0f;
    float weight_ = 1.0f;
    std::vector<Waypoint> waypoints_;
    int32_t count_ = 0;
    int32_t index_ = 0;
    float travelled_ = 0.0f;
    float total_ = 0.0f;
    bool finished_ = false;
    bool incomplete_ = false;
    bool smoothing_ = false;
    bool failed_ = false;
    bool snap_ = true;
    bool noCornerCutting_ = true;
    // An automatic search again got the walker nowhere: no more until the
    // next find, clear or added waypoint.
    bool researchStalled_ = false;
    Vector3 start_;
    Vector3 end_;
};

}  // namespace keld
