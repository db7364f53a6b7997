#pragma once
// What the GL objects keep per device: an epoch that GRAPHICS_CREATE_DRIVER
// moves on, so that caches made from one device's answers (the format
// tables, the anisotropy limit) are made again for the next; and the steps
// that are skipped with one logged error per device. A context recorded as
// 2.0 may still hand out pointers for ES 3 functions, so those calls are
// made only when the recorded version is 3.x.

#include <cstdint>

namespace keld {

// Starts at 1; every GRAPHICS_CREATE_DRIVER adds one.
uint32_t glDeviceEpoch();

// The recorded OpenGL ES version is 30 or more.
bool glEs3();

enum class GlSkip : uint8_t {
    // Calls of OpenGL ES 3 (glEs3Step).
    IntegerAttributes,
    Divisors,
    InstancedDraws,
    Blit,
    Invalidate,
    ReadBuffer,
    DrawBuffers,
    MultisampleStorage,
    // Others.
    NoResolveFramebuffer,
    NoResolveCall,
    VertexBufferWithoutStorage,
    Count
};

// True on ES 3; otherwise false, after logging that the step is skipped.
bool glEs3Step(GlSkip step);
// Logs that the step was skipped, the first time per device.
void logGlSkip(GlSkip step);

}  // namespace keld
