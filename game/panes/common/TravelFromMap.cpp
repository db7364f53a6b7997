#include "game/panes/common/TravelFromMap.h"

namespace keld {
namespace {
namespace travelflag {

// Plain zero-initialised storage: no first-use object to construct or leak.
bool travelling = false;

}  // namespace travelflag
}  // namespace

bool travelFromMap() { return travelflag::travelling; }

void setTravelFromMap(bool on) { travelflag::travelling = on; }

}  // namespace keld
