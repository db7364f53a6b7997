#include "engine/data/SaveCloudHook.h"

#include <atomic>

namespace keld {

namespace {
// Files are written from the game thread and the save thread.
std::atomic<SaveCloudHook*> installed{nullptr};
}  // namespace

void setSaveCloudHook(SaveCloudHook* hook) { installed.store(hook); }

SaveCloudHook* saveCloudHook() { return installed.load(); }

}  // namespace keld
