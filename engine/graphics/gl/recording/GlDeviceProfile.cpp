#include "engine/graphics/gl/recording/GlDeviceProfile.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/gl/recording/GlImageLayout.h"

namespace keld {

namespace {

void addLimits(GlDeviceProfile& p, std::initializer_list<std::pair<GLenum, GLint>> limits) {
    for (const auto& [pname, value] : limits) p.integers[pname] = {value};
}

const GLubyte* bytes(const std::string& s) { return reinterpret_cast<const GLubyte*>(s.c_str()); }

}  // namespace

GlDeviceProfile GlDeviceProfile::es20() {
    GlDeviceProfile p;
    p.version = 20;
    p.addExtensions({"GL_OES_vertex_array_object", "GL_OES_mapbuffer", "GL_EXT_discard_framebuffer",
                     "GL_APPLE_framebuffer_multisample", "GL_OES_depth_texture", "GL_OES_packed_depth_stencil",
                     "GL_EXT_texture_rg", "GL_EXT_shadow_samplers", "GL_EXT_shader_texture_lod",
                     "GL_OES_rgb8_rgba8", "GL_OES_element_index_uint", "GL_EXT_texture_filter_anisotropic",
                     "GL_IMG_texture_compression_pvrtc"});
    addLimits(p, {{GL_MAX_TEXTURE_SIZE, 4096},
                  {GL_MAX_CUBE_MAP_TEXTURE_SIZE, 4096},
                  {GL_MAX_RENDERBUFFER_SIZE, 4096},
                  {GL_MAX_TEXTURE_IMAGE_UNITS, 8},
                  {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8},
                  {GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, 8},
                  {GL_MAX_VERTEX_ATTRIBS, 16},
                  {GL_MAX_VERTEX_UNIFORM_VECTORS, 128},
                  {GL_MAX_FRAGMENT_UNIFORM_VECTORS, 64},
                  {GL_MAX_VARYING_VECTORS, 8},
                  {GL_MAX_SAMPLES_APPLE, 4},
                  {GL_SUBPIXEL_BITS, 4},
                  {GL_RED_BITS, 8},
                  {GL_GREEN_BITS, 8},
                  {GL_BLUE_BITS, 8},
                  {GL_ALPHA_BITS, 8},
                  {GL_DEPTH_BITS, 24},
                  {GL_STENCIL_BITS, 8},
                  {GL_IMPLEMENTATION_COLOR_READ_FORMAT, GL_RGBA},
                  {GL_IMPLEMENTATION_COLOR_READ_TYPE, GL_UNSIGNED_BYTE}});
    p.integers[GL_MAX_VIEWPORT_DIMS] = {4096, 4096};
    p.floats[GL_ALIASED_LINE_WIDTH_RANGE] = {1, 16};
    p.floats[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = {16};
    return p;
}

GlDeviceProfile GlDeviceProfile::es30() {
    GlDeviceProfile p = es20();
    p.version = 30;
    p.extensions.clear();
    p.addExtensions({"GL_EXT_color_buffer_half_float", "GL_EXT_texture_filter_anisotropic",
                     "GL_EXT_shader_framebuffer_fetch", "GL_APPLE_clip_distance"});
    p.integers.erase(GL_MAX_SAMPLES_APPLE);
    addLimits(p, {{GL_MAX_TEXTURE_IMAGE_UNITS, 16},
                  {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32},
                  {GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, 16},
                  {GL_MAX_VERTEX_UNIFORM_VECTORS, 256},
                  {GL_MAX_FRAGMENT_UNIFORM_VECTORS, 224},
                  {GL_MAX_VARYING_VECTORS, 15},
                  {GL_MAX_3D_TEXTURE_SIZE, 2048},
                  {GL_MAX_ARRAY_TEXTURE_LAYERS, 2048},
                  {GL_MAX_SAMPLES, 4},
                  {GL_MAX_DRAW_BUFFERS, 4},
                  {GL_MAX_COLOR_ATTACHMENTS, 4},
                  {GL_MAX_UNIFORM_BUFFER_BINDINGS, 24},
                  {GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, 256},
                  {GL_MAX_UNIFORM_BLOCK_SIZE, 16384},
                  {GL_MAX_VERTEX_UNIFORM_BLOCKS, 12},
                  {GL_MAX_FRAGMENT_UNIFORM_BLOCKS, 12},
                  {GL_MAX_COMBINED_UNIFORM_BLOCKS, 24},
                  {GL_MAX_ELEMENT_INDEX, 0x7FFFFFFF}});
    return p;
}

bool GlDeviceProfile::hasExtension(std::string_view name) const {
    return std::find(extensions.begin(), extensions.end(), name) != extensions.end();
}

void GlDeviceProfile::addExtensions(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!hasExtension(name)) extensions.emplace_back(name);
}

void GlDeviceProfile::removeExtension(std::string_view name) {
    extensions.erase(std::remove(extensions.begin(), extensions.end(), name), extensions.end());
}

GlProfileAnswers::GlProfileAnswers(const GlDeviceProfile& profile) : profile_(profile), integers_(profile.integers) {
    const int major = profile.version / 10, minor = profile.version % 10;
    version_ = "OpenGL ES " + std::to_string(major) + "." + std::to_string(minor) + " " + profile.renderer;
    glslVersion_ = "OpenGL ES GLSL ES " + std::to_string(major) + "." + std::to_string(minor) + "0";
    for (std::size_t i = 0; i < profile.extensions.size(); ++i) {
        if (i) extensionString_ += ' ';
        extensionString_ += profile.extensions[i];
    }
    if (profile.extensionStringEndsWithBlank && !extensionString_.empty()) extensionString_ += ' ';

    int count = 0;
    const GlCompressedFormat* formats = glCompressedFormats(count);
    for (int i = 0; i < count; ++i) {
        const GlCompressedFormat& f = formats[i];
        bool supported = f.version != 0 && profile.version >= f.version;
        for (const char* extension : f.extensions) supported = supported || (extension && profile.hasExtension(extension));
        if (supported) compressed_.push_back(GLint(f.format));
    }
    integers_[GL_NUM_COMPRESSED_TEXTURE_FORMATS] = {GLint(compressed_.size())};
    integers_[GL_COMPRESSED_TEXTURE_FORMATS] = compressed_;
    if (profile.version >= 30) {
        integers_[GL_NUM_EXTENSIONS] = {GLint(profile.extensions.size())};
        integers_[GL_MAJOR_VERSION] = {major};
        integers_[GL_MINOR_VERSION] = {minor};
    }
}

const GLubyte* GlProfileAnswers::string(GLenum name) const {
    switch (name) {
        case GL_VENDOR: return bytes(profile_.vendor);
        case GL_RENDERER: return bytes(profile_.renderer);
        case GL_VERSION: return bytes(version_);
        case GL_SHADING_LANGUAGE_VERSION: return bytes(glslVersion_);
        case GL_EXTENSIONS: return bytes(extensionString_);
        default: return nullptr;
    }
}

const GLubyte* GlProfileAnswers::extension(GLuint index) const {
    return index < profile_.extensions.size() ? bytes(profile_.extensions[index]) : nullptr;
}

int GlProfileAnswers::integers(GLenum pname, GLint* out) const {
    if (auto it = integers_.find(pname); it != integers_.end()) {
        std::copy(it->second.begin(), it->second.end(), out);
        return int(it->second.size());
    }
    if (auto it = profile_.floats.find(pname); it != profile_.floats.end()) {
        for (std::size_t i = 0; i < it->second.size(); ++i) out[i] = GLint(std::lround(it->second[i]));
        return int(it->second.size());
    }
    return -1;
}

int GlProfileAnswers::floats(GLenum pname, GLfloat* out) const {
    if (auto it = profile_.floats.find(pname); it != profile_.floats.end()) {
        std::copy(it->second.begin(), it->second.end(), out);
        return int(it->second.size());
    }
    if (auto it = integers_.find(pname); it != integers_.end()) {
        for (std::size_t i = 0; i < it->second.size(); ++i) out[i] = GLfloat(it->second[i]);
        return int(it->second.size());
    }
    return -1;
}

GLint GlProfileAnswers::integer(GLenum pname, GLint fallback) const {
    if (auto it = integers_.find(pname); it != integers_.end() && !it->second.empty()) return it->second[0];
    if (auto it = profile_.floats.find(pname); it != profile_.floats.end() && !it->second.empty())
        return GLint(std::lround(it->second[0]));
    return fallback;
}

bool GlProfileAnswers::isCompressedFormatSupported(GLenum format) const {
    return std::find(compressed_.begin(), compressed_.end(), GLint(format)) != compressed_.end();
}

}  // namespace keld
