#pragma once
// A GL that runs nowhere: installed into the function table it logs every
// call with its arguments as one line of text, hands out object names, keeps
// buffers in CPU memory and reads exactly the bytes OpenGL ES would read
// from each pointer it is given (buffer data, texture images under the unpack
// state, compressed images of the format's size, uniform arrays, shader
// sources, client-side vertex and index arrays at draw time), so that
// AddressSanitizer sees a read past the caller's memory. Queries are answered
// from a device profile and from the state it tracks. What GL would refuse it
// refuses the same way: the error is recorded (and sent to a debug-output
// callback) and nothing is read. A clear reaches only what the colour, depth
// and stencil write masks let through (its line names the buffers masked off).
//
// Log lines look like "glBindBuffer(GL_ARRAY_BUFFER, 1)"; memory appears as
// "<N bytes 0xHASH>" (FNV-1a of the bytes), short arrays as "[1, 0, 0, 1]",
// out-values as the values written, and results after " -> ".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/gl/recording/GlThunks.h"
#include "engine/graphics/gl/recording/GlDeviceProfile.h"

namespace keld {

class RecordingGl {
public:
    struct Error {
        GLenum code;
        std::string message;  // "glName: why"
    };
    struct ShaderResult {
        bool compiled = true;
        std::string log;
    };
    // A program's interface as the linker reports it.
    struct Variable {
        std::string name;  // without "[0]"
        GLenum type = GL_FLOAT;
        GLint size = 1;  // array elements
        GLint location = -1;
    };
    struct Block {
        std::string name;
        GLint dataSize = 0;
    };
    struct ProgramInterface {
        bool linked = true;
        std::string log;
        std::vector<Variable> uniforms;
        std::vector<Block> blocks;
        std::vector<Variable> attributes;
    };
    using ShaderCompiler = std::function<ShaderResult(GLenum type, const std::string& source)>;
    // Null: the interface is unknown, every uniform and attribute name gets a
    // location and uniform uploads read `count` elements.
    using ProgramLinker = std::function<std::optional<ProgramInterface>(const std::string& vertexSource,
                                                                        const std::string& fragmentSource)>;
    struct TextureImage {
        GLsizei width = 0, height = 0, depth = 0;
        GLenum internalFormat = 0;
        bool compressed = false;
        bool hasData = false;     // an upload gave it texels
        std::uint32_t hash = 0;   // of the last upload's bytes
    };

    // One glClear: the buffers asked for and those the write masks let it
    // reach (colour when any channel is written, stencil when any bit is).
    struct Clear {
        GLuint framebuffer = 0;
        GLbitfield asked = 0;
        GLbitfield cleared = 0;
    };

    explicit RecordingGl(GlDeviceProfile profile = GlDeviceProfile::es30());
    ~RecordingGl();
    RecordingGl(const RecordingGl&) = delete;
    RecordingGl& operator=(const RecordingGl&) = delete;

    // Points every entry of `table` at this GL, keeping the old entries to
    // put back on uninstall() or destruction. One RecordingGl is installed at
    // a time.
    void install(GlFunctions& table = gl());
    void uninstall();

    const GlDeviceProfile& profile() const;
    // Takes effect for the following queries; objects are kept.
    void setProfile(const GlDeviceProfile& profile);

    const std::vector<std::string>& calls() const;
    // The lines logged since the last take, and forgets them.
    std::vector<std::string> takeCalls();
    void setLogging(bool on);

    const std::vector<Error>& errors() const;
    void clearErrors();

    void setShaderCompiler(ShaderCompiler compiler);
    void setProgramLinker(ProgramLinker linker);

    // What the recorded calls left behind.
    std::optional<std::vector<std::uint8_t>> bufferContents(GLuint buffer) const;
    std::optional<std::string> shaderSource(GLuint shader) const;
    // `target` is GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_3D or a cube face.
    std::optional<TextureImage> textureImage(GLuint texture, GLenum target, GLint level) const;
    // The clears since the last take (kept while logging), and forgets them.
    std::vector<Clear> takeClears();
    // The bytes of the last upload to `location` of `program`.
    std::optional<std::vector<std::uint8_t>> uniformBytes(GLuint program, GLint location) const;

    struct State;
    struct Dispatch;

private:
    std::unique_ptr<State> state_;
    GlTableSwap swap_;
};

}  // namespace keld
