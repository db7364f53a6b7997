#pragma once
// What a device answers when the recording or the no-op GL is asked about it:
// the OpenGL ES version, the identity strings, the extensions, the limits and
// bit depths, and the status a complete framebuffer reports.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/gl/GlHeaders.h"

namespace keld {

struct GlDeviceProfile {
    int version = 30;  // OpenGL ES version times ten: 20, 30, 31, 32
    std::string vendor = "Keld";
    std::string renderer = "Recording GL";
    std::vector<std::string> extensions;
    // Some ES 2 drivers end GL_EXTENSIONS with a blank, others do not.
    bool extensionStringEndsWithBlank = false;
    // glGetIntegerv and glGetFloatv answers by parameter name. GL_NUM_EXTENSIONS,
    // GL_MAJOR_VERSION, GL_MINOR_VERSION (ES 3) and the compressed format list
    // are derived and need no entry.
    std::map<GLenum, std::vector<GLint>> integers;
    std::map<GLenum, std::vector<GLfloat>> floats;
    // What glCheckFramebufferStatus answers for a framebuffer with attachments.
    GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE;

    // A typical OpenGL ES 2 device: 8 texture units, 4096 texels, the common
    // ES 2 extensions (vertex arrays, buffer maps, discard, depth textures,
    // packed depth-stencil, RG textures, PVRTC).
    static GlDeviceProfile es20();
    // A typical OpenGL ES 3.0 device: 16 texture units, 4096 texels, uniform
    // buffer offset alignment 256, 24 uniform buffer bindings.
    static GlDeviceProfile es30();

    bool hasExtension(std::string_view name) const;
    void addExtensions(std::initializer_list<const char*> names);
    void removeExtension(std::string_view name);
};

// The answers of a profile, prepared once so that queries allocate nothing.
class GlProfileAnswers {
public:
    explicit GlProfileAnswers(const GlDeviceProfile& profile);

    const GlDeviceProfile& profile() const { return profile_; }
    // glGetString; null for an unknown name.
    const GLubyte* string(GLenum name) const;
    // glGetStringi(GL_EXTENSIONS, index); null when out of range.
    const GLubyte* extension(GLuint index) const;
    // Writes the values of `pname` and returns their count; -1 (nothing
    // written) when the profile does not know it.
    int integers(GLenum pname, GLint* out) const;
    int floats(GLenum pname, GLfloat* out) const;
    // The first integer value of `pname`, or `fallback` when there is none.
    GLint integer(GLenum pname, GLint fallback) const;
    // The compressed internal formats the profile's version and extensions
    // can sample.
    const std::vector<GLint>& compressedFormats() const { return compressed_; }
    bool isCompressedFormatSupported(GLenum format) const;

private:
    GlDeviceProfile profile_;
    std::string version_, glslVersion_, extensionString_;
    std::map<GLenum, std::vector<GLint>> integers_;
    std::vector<GLint> compressed_;
};

}  // namespace keld
