// The recording GL's textures, framebuffers and render buffers. Uploads read
// the rows the unpack state lays out (or the compressed format's exact size),
// read-backs write the rows the pack state lays out.

#include <algorithm>
#include <cstring>

#include "engine/graphics/gl/recording/RecordingGlState.h"

namespace keld {

namespace {

bool isCubeFace(GLenum target) {
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
}

// The binding target a texture image target belongs to.
GLenum bindingTarget(GLenum target) { return isCubeFace(target) ? GL_TEXTURE_CUBE_MAP : target; }

int levelsFor(int size) {
    int levels = 1;
    while (size > 1) size >>= 1, ++levels;
    return levels;
}

bool isTextureParameter(GLenum pname) {
    switch (pname) {
        case GL_TEXTURE_WRAP_S:
        case GL_TEXTURE_WRAP_T:
        case GL_TEXTURE_MIN_FILTER:
        case GL_TEXTURE_MAG_FILTER:
        case GL_TEXTURE_MAX_ANISOTROPY_EXT:
            return true;
        default:
            return false;
    }
}

bool isEs3TextureParameter(GLenum pname) {
    switch (pname) {
        case GL_TEXTURE_WRAP_R:
        case GL_TEXTURE_COMPARE_MODE:
        case GL_TEXTURE_COMPARE_FUNC:
        case GL_TEXTURE_BASE_LEVEL:
        case GL_TEXTURE_MAX_LEVEL:
        case GL_TEXTURE_MIN_LOD:
        case GL_TEXTURE_MAX_LOD:
        case GL_TEXTURE_SWIZZLE_R:
        case GL_TEXTURE_SWIZZLE_G:
        case GL_TEXTURE_SWIZZLE_B:
        case GL_TEXTURE_SWIZZLE_A:
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- Textures -----------------------------------------------------------------

RecordingGl::State::Texture* RecordingGl::State::boundTexture(GLenum target) {
    const GLenum binding = bindingTarget(target);
    const bool es3 = version() >= 30;
    if (binding != GL_TEXTURE_2D && binding != GL_TEXTURE_CUBE_MAP &&
        !(es3 && (binding == GL_TEXTURE_2D_ARRAY || binding == GL_TEXTURE_3D)))
        return nullptr;
    auto it = textureBindings.find({activeUnit, binding});
    return &textures[it == textureBindings.end() ? 0 : it->second];
}

void RecordingGl::State::on(GlFn<F::glGenTextures>, GlCall& call, GLsizei n, GLuint* names) {
    generate(call, n, names, nextTexture, textures);
}

void RecordingGl::State::on(GlFn<F::glDeleteTextures>, GlCall& call, GLsizei n, const GLuint* names) {
    deleteNames(call, n, names, [&](GLuint name) {
        if (!textures.count(name)) return;
        for (auto& [unitAndTarget, bound] : textureBindings)
            if (bound == name) bound = 0;
        forgetAttachments(GL_TEXTURE, name);
        textures.erase(name);
    });
}

void RecordingGl::State::on(GlFn<F::glActiveTexture>, GlCall& call, GLenum unit) {
    if (unit < GL_TEXTURE0 || unit - GL_TEXTURE0 >= GLuint(limit(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8)))
        return void(error(call, GL_INVALID_ENUM, "unit past the texture units"));
    activeUnit = unit - GL_TEXTURE0;
}

void RecordingGl::State::on(GlFn<F::glBindTexture>, GlCall& call, GLenum target, GLuint texture) {
    if (isCubeFace(target) || !boundTexture(target)) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    if (texture) {
        Texture& t = textures[texture];
        if (t.target && t.target != target)
            return void(error(call, GL_INVALID_OPERATION, "texture was made for another target"));
        t.target = target;
    }
    textureBindings[{activeUnit, target}] = texture;
}

void RecordingGl::State::on(GlFn<F::glPixelStorei>, GlCall& call, GLenum pname, GLint param) {
    if (pname == GL_PACK_ALIGNMENT || pname == GL_UNPACK_ALIGNMENT) {
        if (param != 1 && param != 2 && param != 4 && param != 8)
            return void(error(call, GL_INVALID_VALUE, "alignment not 1, 2, 4 or 8"));
        (pname == GL_PACK_ALIGNMENT ? pack : unpack).alignment = param;
        return;
    }
    GLint* field = nullptr;
    if (version() >= 30) {
        switch (pname) {
            case GL_PACK_ROW_LENGTH: field = &pack.rowLength; break;
            case GL_PACK_SKIP_PIXELS: field = &pack.skipPixels; break;
            case GL_PACK_SKIP_ROWS: field = &pack.skipRows; break;
            case GL_UNPACK_ROW_LENGTH: field = &unpack.rowLength; break;
            case GL_UNPACK_SKIP_PIXELS: field = &unpack.skipPixels; break;
            case GL_UNPACK_SKIP_ROWS: field = &unpack.skipRows; break;
            case GL_UNPACK_IMAGE_HEIGHT: field = &unpack.imageHeight; break;
            case GL_UNPACK_SKIP_IMAGES: field = &unpack.skipImages; break;
            default: break;
        }
    }
    if (!field) return void(error(call, GL_INVALID_ENUM, "unknown parameter"));
    if (param < 0) return void(error(call, GL_INVALID_VALUE, "negative value"));
    *field = param;
}

void RecordingGl::State::on(GlFn<F::glTexParameteri>, GlCall& call, GLenum target, GLenum pname, GLint param) {
    on(GlFn<F::glTexParameterf>{}, call, target, pname, GLfloat(param));
}

void RecordingGl::State::on(GlFn<F::glTexParameterf>, GlCall& call, GLenum target, GLenum pname, GLfloat param) {
    Texture* texture = isCubeFace(target) ? nullptr : boundTexture(target);
    if (!texture) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    // EXT_shadow_samplers brings the compare parameters to ES 2.
    const bool shadowParameter = (pname == GL_TEXTURE_COMPARE_MODE || pname == GL_TEXTURE_COMPARE_FUNC) &&
                                 answers.profile().hasExtension("GL_EXT_shadow_samplers");
    if (!isTextureParameter(pname) && !(version() >= 30 && isEs3TextureParameter(pname)) && !shadowParameter)
        return void(error(call, GL_INVALID_ENUM, "unknown parameter"));
    texture->parameters[pname] = param;
}

const std::uint8_t* RecordingGl::State::unpackSource(const GlCall& call, const void* data, std::int64_t end,
                                                     bool& refused) {
    refused = false;
    Buffer* source = version() >= 30 ? boundBuffer(GL_PIXEL_UNPACK_BUFFER) : nullptr;
    if (!source) return static_cast<const std::uint8_t*>(data);
    const std::int64_t offset = std::int64_t(reinterpret_cast<std::uintptr_t>(data));
    if (source->mapped || offset + end > source->size) {
        refused = true;
        error(call, GL_INVALID_OPERATION, "image past the unpack buffer's end, or the buffer is mapped");
        return nullptr;
    }
    return source->data.get() + offset;
}

std::optional<std::string> RecordingGl::State::readImage(const GlCall& call, const void* data, int width, int height,
                                                         int depth, int pixelBytes, std::uint32_t& hash) {
    GlPixelStore store = unpack;
    if (depth == 0) store.imageHeight = store.skipImages = 0, depth = 1;  // 2D images ignore both
    bool refused = false;
    const std::int64_t end = forEachGlImageRow(store, width, height, depth, pixelBytes, [](auto, auto) {});
    const std::uint8_t* base = unpackSource(call, data, end, refused);
    if (refused) return std::nullopt;
    hash = 0;
    if (!base) return "null";
    std::int64_t bytes = 0;
    hash = 2166136261u;
    forEachGlImageRow(store, width, height, depth, pixelBytes, [&](std::int64_t offset, std::int64_t length) {
        hash = glBytesHash(base + offset, length, hash);
        bytes += length;
    });
    return glHashText(bytes, hash);
}

std::optional<std::string> RecordingGl::State::readCompressed(const GlCall& call, const void* data, GLsizei size,
                                                              std::uint32_t& hash) {
    bool refused = false;
    const std::uint8_t* base = unpackSource(call, data, size, refused);
    if (refused) return std::nullopt;
    hash = 0;
    if (!base) return "null";
    hash = glBytesHash(base, size);
    return glHashText(size, hash);
}

// Checks an image's size against the limits of its target; false after
// recording the error.
bool RecordingGl::State::checkImageSize(const GlCall& call, GLenum target, GLint level, GLsizei width,
                                        GLsizei height, GLsizei depth) {
    const bool cube = isCubeFace(target);
    const int maxSize = limit(cube ? GL_MAX_CUBE_MAP_TEXTURE_SIZE
                              : target == GL_TEXTURE_3D ? GL_MAX_3D_TEXTURE_SIZE
                                                        : GL_MAX_TEXTURE_SIZE,
                              4096);
    const int maxDepth = target == GL_TEXTURE_2D_ARRAY ? limit(GL_MAX_ARRAY_TEXTURE_LAYERS, 256) : maxSize;
    if (level < 0 || level >= levelsFor(maxSize) || width < 0 || height < 0 || depth < 0 ||
        width > (maxSize >> level) || height > (maxSize >> level) || depth > maxDepth || (cube && width != height))
        return error(call, GL_INVALID_VALUE, "level or size out of range");
    return true;
}

void RecordingGl::State::storeImage(GLenum target, GLint level, const TextureImage& image) {
    boundTexture(target)->images[{target, level}] = image;
}

void RecordingGl::State::on(GlFn<F::glTexImage2D>, GlCall& call, GLenum target, GLint level, GLint internalFormat,
                            GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type,
                            const void* data) {
    Texture* texture = target == GL_TEXTURE_2D || isCubeFace(target) ? boundTexture(target) : nullptr;
    if (!texture) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    if (!checkImageSize(call, target, level, width, height, 1)) return;
    if (border != 0) return void(error(call, GL_INVALID_VALUE, "border not 0"));
    const int pixelBytes = glPixelBytes(format, type);
    if (!pixelBytes) return void(error(call, GL_INVALID_ENUM, "unknown format and type"));
    if (version() < 30 && GLenum(internalFormat) != format)
        return void(error(call, GL_INVALID_OPERATION, "internal format differs from format"));
    if (!glUploadFitsInternalFormat(GLenum(internalFormat), format, type))
        return void(error(call, GL_INVALID_OPERATION, "format and type do not fit the internal format"));
    if (texture->immutable) return void(error(call, GL_INVALID_OPERATION, "texture storage is immutable"));
    std::uint32_t hash = 0;
    const auto text = readImage(call, data, width, height, 0, pixelBytes, hash);
    if (!text) return;
    call.args[8] = *text;
    storeImage(target, level, {width, height, 1, GLenum(internalFormat), false, *text != "null", hash});
}

void RecordingGl::State::on(GlFn<F::glCompressedTexImage2D>, GlCall& call, GLenum target, GLint level,
                            GLenum internalFormat, GLsizei width, GLsizei height, GLint border, GLsizei size,
                            const void* data) {
    Texture* texture = target == GL_TEXTURE_2D || isCubeFace(target) ? boundTexture(target) : nullptr;
    if (!texture) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    const GlCompressedFormat* format = findGlCompressedFormat(internalFormat);
    if (!format || !answers.isCompressedFormatSupported(internalFormat))
        return void(error(call, GL_INVALID_ENUM, "compressed format not on this device"));
    if (!checkImageSize(call, target, level, width, height, 1)) return;
    if (border != 0) return void(error(call, GL_INVALID_VALUE, "border not 0"));
    if (size != glCompressedImageBytes(*format, width, height, 1))
        return void(error(call, GL_INVALID_VALUE, "size does not match the format"));
    if (texture->immutable) return void(error(call, GL_INVALID_OPERATION, "texture storage is immutable"));
    std::uint32_t hash = 0;
    const auto text = readCompressed(call, data, size, hash);
    if (!text) return;
    call.args[7] = *text;
    storeImage(target, level, {width, height, 1, internalFormat, true, *text != "null", hash});
}

void RecordingGl::State::subImage(GlCall& call, GLenum target, GLint level, GLint x, GLint y, GLint z,
                                  GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type,
                                  const void* data, GLsizei size, bool compressed) {
    Texture* texture = boundTexture(target);
    const bool threeD = depth > 0;
    const bool rightTarget = threeD ? target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_3D
                                    : target == GL_TEXTURE_2D || isCubeFace(target);
    if (!texture || !rightTarget) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    auto it = texture->images.find({target, level});
    if (it == texture->images.end()) return void(error(call, GL_INVALID_OPERATION, "level has no image"));
    TextureImage& image = it->second;
    if (x < 0 || y < 0 || z < 0 || width < 0 || height < 0 || depth < 0 || x + width > image.width ||
        y + height > image.height || z + std::max(depth, 1) > image.depth)
        return void(error(call, GL_INVALID_VALUE, "region past the image"));
    std::uint32_t hash = 0;
    std::optional<std::string> text;
    if (compressed) {
        const GlCompressedFormat* known = findGlCompressedFormat(format);
        if (!known || format != image.internalFormat)
            return void(error(call, GL_INVALID_OPERATION, "format differs from the image's"));
        if (size != glCompressedImageBytes(*known, width, height, std::max(depth, 1)))
            return void(error(call, GL_INVALID_VALUE, "size does not match the format"));
        text = readCompressed(call, data, size, hash);
    } else {
        const int pixelBytes = glPixelBytes(format, type);
        if (!pixelBytes) return void(error(call, GL_INVALID_ENUM, "unknown format and type"));
        if (image.compressed) return void(error(call, GL_INVALID_OPERATION, "image is compressed"));
        if (!glUploadFitsInternalFormat(image.internalFormat, format, type))
            return void(error(call, GL_INVALID_OPERATION, "format and type do not fit the internal format"));
        text = readImage(call, data, width, height, depth, pixelBytes, hash);
    }
    if (!text) return;
    call.args[call.argCount - 1] = *text;
    image.hasData = image.hasData || *text != "null";
    image.hash = hash;
}

void RecordingGl::State::on(GlFn<F::glTexSubImage2D>, GlCall& call, GLenum target, GLint level, GLint x, GLint y,
                            GLsizei width, GLsizei height, GLenum format, GLenum type, const void* data) {
    subImage(call, target, level, x, y, 0, width, height, 0, format, type, data, 0, false);
}

void RecordingGl::State::on(GlFn<F::glTexSubImage3D>, GlCall& call, GLenum target, GLint level, GLint x, GLint y,
                            GLint z, GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type,
                            const void* data) {
    if (depth == 0) return;  // an empty region reads nothing
    subImage(call, target, level, x, y, z, width, height, depth, format, type, data, 0, false);
}

void RecordingGl::State::on(GlFn<F::glCompressedTexSubImage2D>, GlCall& call, GLenum target, GLint level, GLint x,
                            GLint y, GLsizei width, GLsizei height, GLenum format, GLsizei size, const void* data) {
    subImage(call, target, level, x, y, 0, width, height, 0, format, 0, data, size, true);
}

void RecordingGl::State::on(GlFn<F::glCompressedTexSubImage3D>, GlCall& call, GLenum target, GLint level, GLint x,
                            GLint y, GLint z, GLsizei width, GLsizei height, GLsizei depth, GLenum format,
                            GLsizei size, const void* data) {
    if (depth == 0) return;
    subImage(call, target, level, x, y, z, width, height, depth, format, 0, data, size, true);
}

void RecordingGl::State::storage(GlCall& call, GLenum target, GLsizei levels, GLenum internalFormat,
                                 GLsizei width, GLsizei height, GLsizei depth) {
    Texture* texture = boundTexture(target);
    if (!texture || isCubeFace(target)) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    if (levels < 1 || width < 1 || height < 1 || depth < 1)
        return void(error(call, GL_INVALID_VALUE, "levels or size below 1"));
    if (target == GL_TEXTURE_CUBE_MAP && width != height)
        return void(error(call, GL_INVALID_VALUE, "cube map faces not square"));
    const int largest = std::max({width, height, target == GL_TEXTURE_3D ? depth : 1});
    if (levels > levelsFor(largest)) return void(error(call, GL_INVALID_OPERATION, "too many levels"));
    if (texture->immutable) return void(error(call, GL_INVALID_OPERATION, "texture storage is immutable"));
    if (texture == &textures[0]) return void(error(call, GL_INVALID_OPERATION, "default texture"));
    const bool compressed = findGlCompressedFormat(internalFormat) != nullptr;
    if (compressed && !answers.isCompressedFormatSupported(internalFormat))
        return void(error(call, GL_INVALID_ENUM, "compressed format not on this device"));
    texture->immutable = true;
    texture->images.clear();
    for (GLint level = 0; level < levels; ++level) {
        const TextureImage image{std::max(width >> level, 1), std::max(height >> level, 1),
                                 target == GL_TEXTURE_3D ? std::max(depth >> level, 1) : depth, internalFormat,
                                 compressed, false, 0};
        if (target == GL_TEXTURE_CUBE_MAP) {
            for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face)
                texture->images[{face, level}] = image;
        } else {
            texture->images[{target, level}] = image;
        }
    }
}

void RecordingGl::State::on(GlFn<F::glTexStorage2D>, GlCall& call, GLenum target, GLsizei levels,
                            GLenum internalFormat, GLsizei width, GLsizei height) {
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP)
        return void(error(call, GL_INVALID_ENUM, "unknown target"));
    storage(call, target, levels, internalFormat, width, height, 1);
}

void RecordingGl::State::on(GlFn<F::glTexStorage3D>, GlCall& call, GLenum target, GLsizei levels,
                            GLenum internalFormat, GLsizei width, GLsizei height, GLsizei depth) {
    if (target != GL_TEXTURE_2D_ARRAY && target != GL_TEXTURE_3D)
        return void(error(call, GL_INVALID_ENUM, "unknown target"));
    storage(call, target, levels, internalFormat, width, height, depth);
}

void RecordingGl::State::on(GlFn<F::glReadPixels>, GlCall& call, GLint, GLint, GLsizei width, GLsizei height,
                            GLenum format, GLenum type, void* data) {
    if (width < 0 || height < 0) return void(error(call, GL_INVALID_VALUE, "negative size"));
    const int pixelBytes = glPixelBytes(format, type);
    if (!pixelBytes) return void(error(call, GL_INVALID_ENUM, "unknown format and type"));
    GlPixelStore store = pack;
    std::uint8_t* base = static_cast<std::uint8_t*>(data);
    if (Buffer* target = version() >= 30 ? boundBuffer(GL_PIXEL_PACK_BUFFER) : nullptr) {
        const std::int64_t offset = std::int64_t(reinterpret_cast<std::uintptr_t>(data));
        const std::int64_t end = forEachGlImageRow(store, width, height, 1, pixelBytes, [](auto, auto) {});
        if (target->mapped || offset + end > target->size)
            return void(error(call, GL_INVALID_OPERATION, "pixels past the pack buffer's end, or it is mapped"));
        base = target->data.get() + offset;
    }
    // No pixels exist here: the rows GL would write are written as zeros.
    std::int64_t bytes = 0;
    forEachGlImageRow(store, width, height, 1, pixelBytes, [&](std::int64_t offset, std::int64_t length) {
        std::memset(base + offset, 0, std::size_t(length));
        bytes += length;
    });
    call.args[6] = "<" + std::to_string(bytes) + " bytes written>";
}

// ---- Framebuffers and render buffers -------------------------------------------

RecordingGl::State::Framebuffer* RecordingGl::State::boundFramebuffer(GLenum target, GLuint* name) {
    GLuint bound;
    if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER)
        bound = drawFramebuffer;
    else if (target == GL_READ_FRAMEBUFFER)
        bound = readFramebuffer;
    else
        return nullptr;
    if (name) *name = bound;
    return &framebuffers[bound];
}

bool RecordingGl::State::validFramebufferTarget(GLenum target) const {
    return target == GL_FRAMEBUFFER ||
           ((target == GL_DRAW_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER) &&
            (version() >= 30 || answers.profile().hasExtension("GL_APPLE_framebuffer_multisample")));
}

void RecordingGl::State::on(GlFn<F::glGenFramebuffers>, GlCall& call, GLsizei n, GLuint* names) {
    generate(call, n, names, nextFramebuffer, framebuffers);
}

void RecordingGl::State::on(GlFn<F::glDeleteFramebuffers>, GlCall& call, GLsizei n, const GLuint* names) {
    deleteNames(call, n, names, [&](GLuint name) {
        if (drawFramebuffer == name) drawFramebuffer = 0;
        if (readFramebuffer == name) readFramebuffer = 0;
        framebuffers.erase(name);
    });
}

void RecordingGl::State::on(GlFn<F::glBindFramebuffer>, GlCall& call, GLenum target, GLuint framebuffer) {
    if (!validFramebufferTarget(target)) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    framebuffers[framebuffer];
    if (target != GL_READ_FRAMEBUFFER) drawFramebuffer = framebuffer;
    if (target != GL_DRAW_FRAMEBUFFER) readFramebuffer = framebuffer;
}

void RecordingGl::State::attach(GlCall& call, GLenum target, GLenum attachment, GLenum kind, GLuint name) {
    GLuint bound = 0;
    Framebuffer* framebuffer = validFramebufferTarget(target) ? boundFramebuffer(target, &bound) : nullptr;
    if (!framebuffer) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    if (bound == 0) return void(error(call, GL_INVALID_OPERATION, "the default framebuffer is bound"));
    const GLuint colours = version() >= 30 ? GLuint(limit(GL_MAX_COLOR_ATTACHMENTS, 4)) : 1;
    const bool colour = attachment >= GL_COLOR_ATTACHMENT0 && attachment - GL_COLOR_ATTACHMENT0 < colours;
    const bool both = attachment == GL_DEPTH_STENCIL_ATTACHMENT && version() >= 30;
    if (!colour && !both && attachment != GL_DEPTH_ATTACHMENT && attachment != GL_STENCIL_ATTACHMENT)
        return void(error(call, GL_INVALID_ENUM, "unknown attachment"));
    if (name && (kind == GL_TEXTURE ? !textures.count(name) : !renderbuffers.count(name)))
        return void(error(call, GL_INVALID_OPERATION, "no such object"));
    for (GLenum point : both ? std::vector<GLenum>{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}
                             : std::vector<GLenum>{attachment}) {
        if (name)
            framebuffer->attachments[point] = {kind, name};
        else
            framebuffer->attachments.erase(point);
    }
}

void RecordingGl::State::forgetAttachments(GLenum kind, GLuint name) {
    for (GLuint bound : {drawFramebuffer, readFramebuffer}) {
        if (bound == 0) continue;
        auto& attachments = framebuffers[bound].attachments;
        for (auto it = attachments.begin(); it != attachments.end();)
            it = it->second.kind == kind && it->second.name == name ? attachments.erase(it) : std::next(it);
    }
}

void RecordingGl::State::on(GlFn<F::glFramebufferTexture2D>, GlCall& call, GLenum target, GLenum attachment,
                            GLenum textarget, GLuint texture, GLint level) {
    if (texture && textarget != GL_TEXTURE_2D && !isCubeFace(textarget))
        return void(error(call, GL_INVALID_ENUM, "unknown texture target"));
    if (level < 0) return void(error(call, GL_INVALID_VALUE, "negative level"));
    attach(call, target, attachment, GL_TEXTURE, texture);
}

void RecordingGl::State::on(GlFn<F::glFramebufferRenderbuffer>, GlCall& call, GLenum target, GLenum attachment,
                            GLenum rbTarget, GLuint renderbufferName) {
    if (rbTarget != GL_RENDERBUFFER) return void(error(call, GL_INVALID_ENUM, "unknown render buffer target"));
    attach(call, target, attachment, GL_RENDERBUFFER, renderbufferName);
}

GLenum RecordingGl::State::on(GlFn<F::glCheckFramebufferStatus>, GlCall& call, GLenum target) {
    GLuint bound = 0;
    Framebuffer* framebuffer = validFramebufferTarget(target) ? boundFramebuffer(target, &bound) : nullptr;
    if (!framebuffer) return error(call, GL_INVALID_ENUM, "unknown target"), 0;
    if (bound == 0) return GL_FRAMEBUFFER_COMPLETE;
    if (framebuffer->attachments.empty()) return GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT;
    return answers.profile().framebufferStatus;
}

void RecordingGl::State::attachmentList(GlCall& call, int argument, GLsizei count, const GLenum* attachments) {
    std::string text = "[";
    for (GLsizei i = 0; i < count; ++i) text += (i ? ", " : "") + glEnumText(attachments[i]);
    call.args[argument] = text + "]";
}

void RecordingGl::State::on(GlFn<F::glDrawBuffers>, GlCall& call, GLsizei n, const GLenum* buffers) {
    if (n < 0 || n > limit(GL_MAX_DRAW_BUFFERS, 4))
        return void(error(call, GL_INVALID_VALUE, "count out of range"));
    attachmentList(call, 1, n, buffers);
}

void RecordingGl::State::on(GlFn<F::glInvalidateFramebuffer>, GlCall& call, GLenum target, GLsizei n,
                            const GLenum* attachments) {
    if (!validFramebufferTarget(target)) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    if (n < 0) return void(error(call, GL_INVALID_VALUE, "negative count"));
    attachmentList(call, 2, n, attachments);
}

void RecordingGl::State::on(GlFn<F::glDiscardFramebufferEXT>, GlCall& call, GLenum target, GLsizei n,
                            const GLenum* attachments) {
    on(GlFn<F::glInvalidateFramebuffer>{}, call, target, n, attachments);
}

void RecordingGl::State::on(GlFn<F::glReadBuffer>, GlCall&, GLenum source) { readBuffer = source; }

void RecordingGl::State::on(GlFn<F::glGenRenderbuffers>, GlCall& call, GLsizei n, GLuint* names) {
    generate(call, n, names, nextRenderbuffer, renderbuffers);
}

void RecordingGl::State::on(GlFn<F::glDeleteRenderbuffers>, GlCall& call, GLsizei n, const GLuint* names) {
    deleteNames(call, n, names, [&](GLuint name) {
        if (!renderbuffers.count(name)) return;
        if (renderbuffer == name) renderbuffer = 0;
        forgetAttachments(GL_RENDERBUFFER, name);
        renderbuffers.erase(name);
    });
}

void RecordingGl::State::on(GlFn<F::glBindRenderbuffer>, GlCall& call, GLenum target, GLuint name) {
    if (target != GL_RENDERBUFFER) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    if (name) renderbuffers[name];
    renderbuffer = name;
}

void RecordingGl::State::on(GlFn<F::glRenderbufferStorage>, GlCall& call, GLenum target, GLenum format,
                            GLsizei width, GLsizei height) {
    on(GlFn<F::glRenderbufferStorageMultisample>{}, call, target, 0, format, width, height);
}

void RecordingGl::State::on(GlFn<F::glRenderbufferStorageMultisample>, GlCall& call, GLenum target, GLsizei samples,
                            GLenum format, GLsizei width, GLsizei height) {
    if (target != GL_RENDERBUFFER) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    const int maxSize = limit(GL_MAX_RENDERBUFFER_SIZE, 4096);
    if (samples < 0 || width < 0 || height < 0 || width > maxSize || height > maxSize)
        return void(error(call, GL_INVALID_VALUE, "samples or size out of range"));
    if (samples > limit(GL_MAX_SAMPLES, limit(GL_MAX_SAMPLES_APPLE, 0)))
        return void(error(call, GL_INVALID_OPERATION, "more samples than the device has"));
    if (renderbuffer == 0) return void(error(call, GL_INVALID_OPERATION, "no render buffer bound"));
    renderbuffers[renderbuffer] = {format, width, height, samples};
}

}  // namespace keld
