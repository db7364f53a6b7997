#pragma once
// The Metal shader program: the permutation's parse written as Metal
// shading language, compiled by the device into a library (synchronously,
// or handed to the device with a completion that runs on a thread of its
// own), its two entry functions taken, and its bindings registered with the
// base from the parse: vertex attributes by member position, uniform blocks
// at their block ids, loose uniforms from buffer 9, textures in parameter
// order (the keyframe texture at 15). The indices are the ones the written
// text declares.
//
// A text the device refuses (or a parse the registration refuses) is logged
// with the shader's name and "FL_PBR" with the fallback key is built in its
// place, synchronously, in the same completion; only when that fails too
// does the application leave (KeldApplication::inputResetLoop(false)).
// Releasing returns the shader to unbuilt, unless a compile is under way.

#include <atomic>
#include <cstdint>
#include <semaphore>
#include <string>

#include "engine/graphics/metal/api/MetalApi.h"
#include "engine/graphics/metal/shader/MslSource.h"
#include "engine/graphics/objects/KdShader.h"

namespace keld {

// The text's inputs from the running Metal driver: cascade viewports as the
// common header decides them (the driver's first flag and multiple
// viewports) for a key drawing into the cascaded shadow map (word 1 bit 17);
// raster order groups when the device has them and deferred lighting is
// the main pass.
MslSourceOptions currentMslOptions(const ShaderStateKey& key);

class KdShader_Mtl : public KdShader {
public:
    enum CompileState : uint8_t { kNotStarted = 0, kCompiling = 1, kCompiled = 2, kFailed = 3 };

    KdShader_Mtl(const std::string& name, const ShaderStateKey& key);
    // Waits for a compile under way (its completion refers to the shader).
    ~KdShader_Mtl() override;

    // Under the graphics lock, build(1) once.
    void warmUp() override;
    // 1 returns built or failed (waiting for a compile under way); 0 may
    // return while the device compiles.
    void build(int wait) override;
    // The base's release, the functions, and back to kNotStarted; nothing
    // while a compile is under way.
    void releaseGpuObjects() override;
    // The base's linker, also given its binding index (the location) and
    // stage (1 vertex).
    void addUniform(const char* name, int32_t uniformId, int32_t typeCode, int32_t location, uint8_t flag) override;

    CompileState state() const { return CompileState(compileState.load(std::memory_order_acquire)); }

    // The written text of the last build (kept for tests).
    std::string mslText;
    MtlRef<MtlFunction> vertexFunction;
    MtlRef<MtlFunction> fragmentFunction;
    // The first build started (a warm-up then does nothing).
    bool warmedUp = false;
    // The fallback program took this shader's place.
    bool usedFallback = false;

private:
    // Runs with the library the device gave for the shader's own text.
    void complete(MtlRef<MtlLibrary> library, const MtlError& error, bool async);
    // Takes the functions and registers the bindings of `parsed`; false
    // (logged) when the library or the parse cannot serve.
    bool link(MtlLibrary* library, const MtlError& error, const char* what);
    bool registerBindings();
    // The fallback's parse and text, made on the building thread.
    void prepareFallback();

    std::atomic<uint8_t> compileState{kNotStarted};
    std::counting_semaphore<> compileSemaphore{0};
    std::string fallbackText_;
    ShaderParseResults fallbackParsed_;
};

}  // namespace keld
