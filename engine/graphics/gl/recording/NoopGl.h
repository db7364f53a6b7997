#pragma once
// A GL that does nothing and logs nothing, for benchmarks and fuzz targets
// that need the back end to run without a device. It answers like the
// recording GL where an answer matters to the caller: queries from a device
// profile, fresh object names, writable memory for maps, programs that
// compile and link, a location for every uniform name. Like a device, and
// unlike the recording GL without a linker, a linked program reports the
// vertex inputs its vertex shader declares: the back end sizes its vertex
// streams and batches from them. It keeps no other state and reads nothing
// else it is given.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/gl/recording/GlThunks.h"
#include "engine/graphics/gl/recording/GlDeviceProfile.h"

namespace keld {

class NoopGl {
public:
    explicit NoopGl(GlDeviceProfile profile = GlDeviceProfile::es30());
    ~NoopGl();
    NoopGl(const NoopGl&) = delete;
    NoopGl& operator=(const NoopGl&) = delete;

    // As RecordingGl::install: one NoopGl is installed at a time.
    void install(GlFunctions& table = gl());
    void uninstall();

    struct State;
    struct Dispatch;

private:
    std::unique_ptr<State> state_;
    GlTableSwap swap_;
};

}  // namespace keld
