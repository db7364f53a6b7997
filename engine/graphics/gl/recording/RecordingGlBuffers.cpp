// The recording GL's buffers, vertex arrays and draws. Buffer storage and
// maps are heap blocks of exactly their size, and draws read every vertex
// they fetch, so a draw or a write past a buffer's end is an
// AddressSanitizer report here as it would be a fault on a GPU.

#include <algorithm>
#include <cstring>

#include "engine/graphics/gl/recording/RecordingGlState.h"

namespace keld {

namespace {

std::unique_ptr<std::uint8_t[]> block(std::int64_t size) {
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[std::size_t(size)]);
}

bool validUsage(GLenum usage, int version) {
    switch (usage) {
        case GL_STATIC_DRAW:
        case GL_DYNAMIC_DRAW:
        case GL_STREAM_DRAW:
            return true;
        case GL_STATIC_READ:
        case GL_DYNAMIC_READ:
        case GL_STREAM_READ:
        case GL_STATIC_COPY:
        case GL_DYNAMIC_COPY:
        case GL_STREAM_COPY:
            return version >= 30;
        default:
            return false;
    }
}

int typeBytes(GLenum type) {
    switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
        case GL_HALF_FLOAT:
        case GL_HALF_FLOAT_OES:
            return 2;
        case GL_INT:
        case GL_UNSIGNED_INT:
        case GL_FLOAT:
        case GL_FIXED:
        case GL_INT_2_10_10_10_REV:
        case GL_UNSIGNED_INT_2_10_10_10_REV:
            return 4;
        default:
            return 0;
    }
}

bool packed(GLenum type) { return type == GL_INT_2_10_10_10_REV || type == GL_UNSIGNED_INT_2_10_10_10_REV; }

}  // namespace

// ---- Buffers ----------------------------------------------------------------

bool RecordingGl::State::validBufferTarget(GLenum target) const {
    switch (target) {
        case GL_ARRAY_BUFFER:
        case GL_ELEMENT_ARRAY_BUFFER:
            return true;
        case GL_UNIFORM_BUFFER:
        case GL_COPY_READ_BUFFER:
        case GL_COPY_WRITE_BUFFER:
        case GL_PIXEL_PACK_BUFFER:
        case GL_PIXEL_UNPACK_BUFFER:
        case GL_TRANSFORM_FEEDBACK_BUFFER:
            return version() >= 30;
        default:
            return false;
    }
}

GLuint RecordingGl::State::boundBufferName(GLenum target) const {
    if (target == GL_ELEMENT_ARRAY_BUFFER) return vertexArrays.at(vertexArray).elementBuffer;
    auto it = bufferBindings.find(target);
    return it == bufferBindings.end() ? 0 : it->second;
}

RecordingGl::State::Buffer* RecordingGl::State::boundBuffer(GLenum target) {
    auto it = buffers.find(boundBufferName(target));
    return it == buffers.end() ? nullptr : &it->second;
}

void RecordingGl::State::deleteBuffer(GLuint name) {
    auto it = buffers.find(name);
    if (name == 0 || it == buffers.end()) return;
    // Bindings of the current context and of the current vertex array only.
    for (auto& [target, bound] : bufferBindings)
        if (bound == name) bound = 0;
    for (IndexedBinding& b : uniformBindings)
        if (b.buffer == name) b = {};
    VertexArray& array = currentVertexArray();
    if (array.elementBuffer == name) array.elementBuffer = 0;
    for (Attribute& a : array.attributes)
        if (a.buffer == name) a.buffer = 0;
    buffers.erase(it);
}

std::string RecordingGl::State::unmap(Buffer& buffer) {
    std::string text;
    const bool writes = (buffer.mapAccess & GL_MAP_WRITE_BIT) != 0;
    if (writes) {
        text = glBytesText(buffer.map.get(), buffer.mapLength);
        std::memcpy(buffer.data.get() + buffer.mapOffset, buffer.map.get(), std::size_t(buffer.mapLength));
    }
    buffer.map.reset();
    buffer.mapped = false;
    buffer.mapOffset = buffer.mapLength = 0;
    buffer.mapAccess = 0;
    return text;
}

void RecordingGl::State::on(GlFn<F::glGenBuffers>, GlCall& call, GLsizei n, GLuint* names) {
    generate(call, n, names, nextBuffer, buffers);
}

void RecordingGl::State::on(GlFn<F::glDeleteBuffers>, GlCall& call, GLsizei n, const GLuint* names) {
    deleteNames(call, n, names, [&](GLuint name) { deleteBuffer(name); });
}

void RecordingGl::State::on(GlFn<F::glBindBuffer>, GlCall& call, GLenum target, GLuint buffer) {
    if (!validBufferTarget(target)) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    if (buffer) buffers[buffer];
    if (target == GL_ELEMENT_ARRAY_BUFFER)
        currentVertexArray().elementBuffer = buffer;
    else
        bufferBindings[target] = buffer;
}

void RecordingGl::State::on(GlFn<F::glBindBufferRange>, GlCall& call, GLenum target, GLuint index, GLuint buffer,
                            GLintptr offset, GLsizeiptr size) {
    if (target != GL_UNIFORM_BUFFER) return void(error(call, GL_INVALID_ENUM, "only uniform buffers are recorded"));
    if (index >= uniformBindings.size()) return void(error(call, GL_INVALID_VALUE, "index past the bindings"));
    if (buffer && size <= 0) return void(error(call, GL_INVALID_VALUE, "size not above 0"));
    if (buffer && offset % limit(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, 1) != 0)
        return void(error(call, GL_INVALID_VALUE, "offset not a multiple of the alignment"));
    if (buffer) buffers[buffer];
    uniformBindings[index] = {buffer, offset, size};
    bufferBindings[target] = buffer;
}

void RecordingGl::State::on(GlFn<F::glBufferData>, GlCall& call, GLenum target, GLsizeiptr size, const void* data,
                            GLenum usage) {
    if (!validBufferTarget(target)) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    if (size < 0) return void(error(call, GL_INVALID_VALUE, "negative size"));
    if (!validUsage(usage, version())) return void(error(call, GL_INVALID_ENUM, "unknown usage"));
    Buffer* buffer = boundBuffer(target);
    if (!buffer) return void(error(call, GL_INVALID_OPERATION, "no buffer bound"));
    if (buffer->mapped) unmap(*buffer);
    buffer->data = block(size);
    buffer->size = size;
    buffer->usage = usage;
    if (data) {
        std::memcpy(buffer->data.get(), data, std::size_t(size));
        call.args[2] = glBytesText(data, size);
    } else {
        std::memset(buffer->data.get(), 0, std::size_t(size));
    }
}

void RecordingGl::State::on(GlFn<F::glBufferSubData>, GlCall& call, GLenum target, GLintptr offset,
                            GLsizeiptr size, const void* data) {
    if (!validBufferTarget(target)) return void(error(call, GL_INVALID_ENUM, "unknown target"));
    if (offset < 0 || size < 0) return void(error(call, GL_INVALID_VALUE, "negative offset or size"));
    Buffer* buffer = boundBuffer(target);
    if (!buffer) return void(error(call, GL_INVALID_OPERATION, "no buffer bound"));
    if (offset + size > buffer->size) return void(error(call, GL_INVALID_VALUE, "range past the buffer's end"));
    if (buffer->mapped) return void(error(call, GL_INVALID_OPERATION, "buffer is mapped"));
    if (size == 0) return;
    std::memcpy(buffer->data.get() + offset, data, std::size_t(size));
    call.args[3] = glBytesText(data, size);
}

void* RecordingGl::State::on(GlFn<F::glMapBufferRange>, GlCall& call, GLenum target, GLintptr offset,
                             GLsizeiptr length, GLbitfield access) {
    constexpr GLbitfield kKnown = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT |
                                  GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    constexpr GLbitfield kNotWithRead =
        GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    if (!validBufferTarget(target)) return error(call, GL_INVALID_ENUM, "unknown target"), nullptr;
    Buffer* buffer = boundBuffer(target);
    if (!buffer) return error(call, GL_INVALID_OPERATION, "no buffer bound"), nullptr;
    if (offset < 0 || length < 0 || offset + length > buffer->size || (access & ~kKnown))
        return error(call, GL_INVALID_VALUE, "range past the buffer's end or unknown access bits"), nullptr;
    if (length == 0) return error(call, GL_INVALID_OPERATION, "empty range"), nullptr;
    if (buffer->mapped) return error(call, GL_INVALID_OPERATION, "already mapped"), nullptr;
    if (!(access & (GL_MAP_READ_BIT | GL_MAP_WRITE_BIT)) || ((access & GL_MAP_READ_BIT) && (access & kNotWithRead)) ||
        ((access & GL_MAP_FLUSH_EXPLICIT_BIT) && !(access & GL_MAP_WRITE_BIT)))
        return error(call, GL_INVALID_OPERATION, "access bits that do not go together"), nullptr;
    buffer->map = block(length);
    buffer->mapOffset = offset;
    buffer->mapLength = length;
    buffer->mapAccess = access;
    buffer->mapped = true;
    // Invalidated contents are undefined: a pattern, so nobody relies on them.
    if (access & (GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT))
        std::memset(buffer->map.get(), 0xCD, std::size_t(length));
    else
        std::memcpy(buffer->map.get(), buffer->data.get() + offset, std::size_t(length));
    call.result = "mapped";
    return buffer->map.get();
}

void* RecordingGl::State::on(GlFn<F::glMapBufferOES>, GlCall& call, GLenum target, GLenum access) {
    if (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER)
        return error(call, GL_INVALID_ENUM, "unknown target"), nullptr;
    if (access != GL_WRITE_ONLY_OES) return error(call, GL_INVALID_ENUM, "access is not GL_WRITE_ONLY_OES"), nullptr;
    Buffer* buffer = boundBuffer(target);
    if (!buffer) return error(call, GL_INVALID_OPERATION, "no buffer bound"), nullptr;
    if (buffer->mapped) return error(call, GL_INVALID_OPERATION, "already mapped"), nullptr;
    // A zero-sized buffer still maps; its block holds nothing to write.
    buffer->map = block(buffer->size);
    if (buffer->size > 0) std::memcpy(buffer->map.get(), buffer->data.get(), std::size_t(buffer->size));
    buffer->mapOffset = 0;
    buffer->mapLength = buffer->size;
    buffer->mapAccess = GL_MAP_WRITE_BIT;
    buffer->mapped = true;
    call.result = "mapped";
    return buffer->map.get();
}

GLboolean RecordingGl::State::on(GlFn<F::glUnmapBuffer>, GlCall& call, GLenum target) {
    if (!validBufferTarget(target)) return error(call, GL_INVALID_ENUM, "unknown target"), GL_FALSE;
    Buffer* buffer = boundBuffer(target);
    if (!buffer || !buffer->mapped) return error(call, GL_INVALID_OPERATION, "buffer is not mapped"), GL_FALSE;
    call.after = unmap(*buffer);
    return GL_TRUE;
}

GLboolean RecordingGl::State::on(GlFn<F::glUnmapBufferOES>, GlCall& call, GLenum target) {
    if (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER)
        return error(call, GL_INVALID_ENUM, "unknown target"), GL_FALSE;
    return on(GlFn<F::glUnmapBuffer>{}, call, target);
}

bool RecordingGl::State::anyBoundBufferMapped() const {
    const VertexArray& array = vertexArrays.at(vertexArray);
    auto mapped = [&](GLuint name) {
        auto it = buffers.find(name);
        return it != buffers.end() && it->second.mapped;
    };
    if (mapped(array.elementBuffer)) return true;
    for (const Attribute& a : array.attributes)
        if (a.enabled && mapped(a.buffer)) return true;
    return false;
}

// ---- Vertex arrays ------------------------------------------------------------

void RecordingGl::State::on(GlFn<F::glGenVertexArrays>, GlCall& call, GLsizei n, GLuint* names) {
    generate(call, n, names, nextVertexArray, vertexArrays);
}

void RecordingGl::State::on(GlFn<F::glGenVertexArraysOES>, GlCall& call, GLsizei n, GLuint* names) {
    generate(call, n, names, nextVertexArray, vertexArrays);
}

void RecordingGl::State::on(GlFn<F::glDeleteVertexArrays>, GlCall& call, GLsizei n, const GLuint* names) {
    deleteNames(call, n, names, [&](GLuint name) {
        if (name == vertexArray) vertexArray = 0;
        vertexArrays.erase(name);
    });
}

void RecordingGl::State::on(GlFn<F::glDeleteVertexArraysOES>, GlCall& call, GLsizei n, const GLuint* names) {
    on(GlFn<F::glDeleteVertexArrays>{}, call, n, names);
}

void RecordingGl::State::on(GlFn<F::glBindVertexArray>, GlCall& call, GLuint name) {
    if (!vertexArrays.count(name)) return void(error(call, GL_INVALID_OPERATION, "not a vertex array name"));
    vertexArray = name;
}

void RecordingGl::State::on(GlFn<F::glBindVertexArrayOES>, GlCall& call, GLuint name) {
    on(GlFn<F::glBindVertexArray>{}, call, name);
}

void RecordingGl::State::on(GlFn<F::glEnableVertexAttribArray>, GlCall& call, GLuint index) {
    if (index >= GLuint(limit(GL_MAX_VERTEX_ATTRIBS, 16)))
        return void(error(call, GL_INVALID_VALUE, "index past the attributes"));
    auto& attributes = currentVertexArray().attributes;
    if (attributes.size() <= index) attributes.resize(index + 1);
    attributes[index].enabled = true;
}

void RecordingGl::State::on(GlFn<F::glDisableVertexAttribArray>, GlCall& call, GLuint index) {
    if (index >= GLuint(limit(GL_MAX_VERTEX_ATTRIBS, 16)))
        return void(error(call, GL_INVALID_VALUE, "index past the attributes"));
    auto& attributes = currentVertexArray().attributes;
    if (index < attributes.size()) attributes[index].enabled = false;
}

void RecordingGl::State::on(GlFn<F::glVertexAttribPointer>, GlCall& call, GLuint index, GLint size, GLenum type,
                            GLboolean normalized, GLsizei stride, const void* pointer) {
    if (index >= GLuint(limit(GL_MAX_VERTEX_ATTRIBS, 16)) || size < 1 || size > 4 || stride < 0)
        return void(error(call, GL_INVALID_VALUE, "index, size or stride out of range"));
    if (!typeBytes(type) || (packed(type) && size != 4) || (type == GL_HALF_FLOAT && version() < 30))
        return void(error(call, GL_INVALID_ENUM, "unknown type"));
    const GLuint buffer = boundBufferName(GL_ARRAY_BUFFER);
    if (version() >= 30 && vertexArray != 0 && buffer == 0 && pointer)
        return void(error(call, GL_INVALID_OPERATION, "client array in a vertex array object"));
    auto& attributes = currentVertexArray().attributes;
    if (attributes.size() <= index) attributes.resize(index + 1);
    Attribute& a = attributes[index];
    a.size = size;
    a.type = type;
    a.normalized = normalized != GL_FALSE;
    a.integer = false;
    a.stride = stride;
    a.pointer = pointer;
    a.buffer = buffer;
}

void RecordingGl::State::on(GlFn<F::glVertexAttribIPointer>, GlCall& call, GLuint index, GLint size, GLenum type,
                            GLsizei stride, const void* pointer) {
    if (index >= GLuint(limit(GL_MAX_VERTEX_ATTRIBS, 16)) || size < 1 || size > 4 || stride < 0)
        return void(error(call, GL_INVALID_VALUE, "index, size or stride out of range"));
    if (type != GL_BYTE && type != GL_UNSIGNED_BYTE && type != GL_SHORT && type != GL_UNSIGNED_SHORT &&
        type != GL_INT && type != GL_UNSIGNED_INT)
        return void(error(call, GL_INVALID_ENUM, "not an integer type"));
    const GLuint buffer = boundBufferName(GL_ARRAY_BUFFER);
    if (vertexArray != 0 && buffer == 0 && pointer)
        return void(error(call, GL_INVALID_OPERATION, "client array in a vertex array object"));
    auto& attributes = currentVertexArray().attributes;
    if (attributes.size() <= index) attributes.resize(index + 1);
    Attribute& a = attributes[index];
    a = {a.enabled, size, type, false, true, stride, pointer, buffer, a.divisor};
}

void RecordingGl::State::on(GlFn<F::glVertexAttribDivisor>, GlCall& call, GLuint index, GLuint divisor) {
    if (index >= GLuint(limit(GL_MAX_VERTEX_ATTRIBS, 16)))
        return void(error(call, GL_INVALID_VALUE, "index past the attributes"));
    auto& attributes = currentVertexArray().attributes;
    if (attributes.size() <= index) attributes.resize(index + 1);
    attributes[index].divisor = divisor;
}

// ---- Draws --------------------------------------------------------------------

// Reads what the draw fetches: each referenced vertex (or each instance's
// element) of every enabled array the program uses.
void RecordingGl::State::fetchVertices(GLint first, GLsizei count,
                                       const std::vector<GLuint>* indices, GLsizei instances) {
    if (count <= 0 || instances <= 0) return;
    const VertexArray& array = vertexArrays.at(vertexArray);
    const Program* used = nullptr;
    if (auto it = programs.find(program); it != programs.end()) used = &it->second;
    auto active = [&](GLuint location) {
        if (!used || !used->interface) return true;
        for (const Variable& v : used->interface->attributes) {
            const GLint span = v.type == GL_FLOAT_MAT4 ? 4 : v.type == GL_FLOAT_MAT3 ? 3 : v.type == GL_FLOAT_MAT2 ? 2 : 1;
            if (GLint(location) >= v.location && GLint(location) < v.location + span * v.size) return true;
        }
        return false;
    };
    std::uint32_t hash = fetched;
    for (GLuint location = 0; location < array.attributes.size(); ++location) {
        const Attribute& a = array.attributes[location];
        if (!a.enabled || !active(location)) continue;
        const std::int64_t elementBytes = packed(a.type) ? 4 : std::int64_t(typeBytes(a.type)) * a.size;
        const std::int64_t stride = a.stride ? a.stride : elementBytes;
        const std::uint8_t* base;
        if (a.buffer) {
            auto it = buffers.find(a.buffer);
            if (it == buffers.end()) continue;
            base = it->second.data.get() + reinterpret_cast<std::uintptr_t>(a.pointer);
        } else {
            base = static_cast<const std::uint8_t*>(a.pointer);
        }
        auto element = [&](std::int64_t i) { hash = glBytesHash(base + i * stride, elementBytes, hash); };
        if (a.divisor) {
            for (std::int64_t i = 0; i < (std::int64_t(instances) + a.divisor - 1) / a.divisor; ++i) element(i);
        } else if (indices) {
            for (GLuint i : *indices) element(i);
        } else {
            for (std::int64_t i = first; i < std::int64_t(first) + count; ++i) element(i);
        }
    }
    fetched = hash;
}

void RecordingGl::State::on(GlFn<F::glDrawArrays>, GlCall& call, GLenum mode, GLint first, GLsizei count) {
    on(GlFn<F::glDrawArraysInstanced>{}, call, mode, first, count, 1);
}

void RecordingGl::State::on(GlFn<F::glDrawArraysInstanced>, GlCall& call, GLenum mode, GLint first, GLsizei count,
                            GLsizei instances) {
    if (mode > GL_TRIANGLE_FAN) return void(error(call, GL_INVALID_ENUM, "unknown mode"));
    if (first < 0 || count < 0 || instances < 0) return void(error(call, GL_INVALID_VALUE, "negative value"));
    if (anyBoundBufferMapped()) return void(error(call, GL_INVALID_OPERATION, "a buffer in use is mapped"));
    fetchVertices(first, count, nullptr, instances);
}

void RecordingGl::State::drawElements(GlCall& call, GLenum mode, GLsizei count, GLenum type, const void* indices,
                                      GLsizei instances) {
    if (mode > GL_TRIANGLE_FAN) return void(error(call, GL_INVALID_ENUM, "unknown mode"));
    if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT)
        return void(error(call, GL_INVALID_ENUM, "unknown index type"));
    if (count < 0 || instances < 0) return void(error(call, GL_INVALID_VALUE, "negative value"));
    if (anyBoundBufferMapped()) return void(error(call, GL_INVALID_OPERATION, "a buffer in use is mapped"));
    if (count == 0 || instances == 0) return;
    const GLuint elementBuffer = currentVertexArray().elementBuffer;
    const std::uint8_t* source = static_cast<const std::uint8_t*>(indices);
    if (elementBuffer) source = buffers[elementBuffer].data.get() + reinterpret_cast<std::uintptr_t>(indices);
    const int size = typeBytes(type);
    const GLuint restart = type == GL_UNSIGNED_BYTE ? 0xFF : type == GL_UNSIGNED_SHORT ? 0xFFFF : 0xFFFFFFFF;
    const bool restarts = enabled.count(GL_PRIMITIVE_RESTART_FIXED_INDEX) != 0;
    std::vector<GLuint> list;
    list.reserve(std::size_t(count));
    for (GLsizei i = 0; i < count; ++i) {
        GLuint index = 0;
        if (size == 1) index = source[i];
        if (size == 2) {
            std::uint16_t value;
            std::memcpy(&value, source + 2 * std::size_t(i), 2);
            index = value;
        }
        if (size == 4) std::memcpy(&index, source + 4 * std::size_t(i), 4);
        if (restarts && index == restart) continue;
        list.push_back(index);
    }
    fetchVertices(0, count, &list, instances);
}

void RecordingGl::State::on(GlFn<F::glDrawElements>, GlCall& call, GLenum mode, GLsizei count, GLenum type,
                            const void* indices) {
    drawElements(call, mode, count, type, indices, 1);
}

void RecordingGl::State::on(GlFn<F::glDrawElementsInstanced>, GlCall& call, GLenum mode, GLsizei count, GLenum type,
                            const void* indices, GLsizei instances) {
    drawElements(call, mode, count, type, indices, instances);
}

}  // namespace keld
