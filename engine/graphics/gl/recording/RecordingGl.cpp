#include "engine/graphics/gl/recording/RecordingGl.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <type_traits>

#include "engine/core/os/Log.h"
#include "engine/graphics/gl/recording/RecordingGlState.h"

namespace keld {

namespace {

RecordingGl* activeRecordingGl = nullptr;

// The text of one argument by its kind; pointer arguments other than offsets
// are left to the handler ("null" when null).
template <class T>
std::string argumentText(char kind, T value, GLenum previousEnum) {
    if constexpr (std::is_pointer_v<T>) {
        if (kind == 'o') return std::to_string(reinterpret_cast<std::uintptr_t>(value));
        return value ? "?" : "null";
    } else if constexpr (std::is_floating_point_v<T>) {
        if (kind == 'q') return glParameterText(previousEnum, value);
        return glFloatText(value);
    } else {
        switch (kind) {
            case 'e':
            case 'k':
            case 'd':
            case 'r':
            case 't':
                return glEnumText(kind == 't' ? 'e' : kind, GLenum(value));
            case 'b':
                return glBoolText(GLboolean(value));
            case 'c':
            case 'a':
                return glBitsText(kind, GLbitfield(value));
            case 'q':
                return glParameterText(previousEnum, double(value));
            default:
                return std::to_string(value);
        }
    }
}

template <class... A>
void formatArguments(GlCall& call, const char* kinds, A... args) {
    GLenum previousEnum = 0;
    auto one = [&](auto value) {
        const char kind = kinds[call.argCount];
        call.args[call.argCount++] = argumentText(kind, value, previousEnum);
        if constexpr (std::is_integral_v<decltype(value)>)
            if (kind == 'e') previousEnum = GLenum(value);
    };
    (one(args), ...);
    (void)one;
}

template <class R>
std::string resultText(char kind, R value) {
    if constexpr (std::is_pointer_v<R>) {
        return value ? "?" : "null";
    } else {
        return argumentText(kind, value, 0);
    }
}

}  // namespace

struct RecordingGl::Dispatch {
    template <GlFunctionId Id, class R, class... A>
    static R invoke(A... args) {
        fatalAssert(activeRecordingGl != nullptr);
        State& s = *activeRecordingGl->state_;
        GlCall call(Id);
        const char* kinds = glFunctionInfo(Id).kinds;
        formatArguments(call, kinds, args...);
        constexpr bool handled =
            requires(State & state, GlCall & c) { state.on(GlFn<Id>{}, c, std::declval<A>()...); };
        if constexpr (std::is_void_v<R>) {
            if (s.available(call)) {
                if constexpr (handled) s.on(GlFn<Id>{}, call, args...);
            }
            s.record(call);
        } else {
            static_assert(handled, "every GL function with a result needs a handler");
            R result{};
            if (s.available(call)) result = s.on(GlFn<Id>{}, call, args...);
            if (call.result.empty()) call.result = resultText(std::strchr(kinds, '>')[1], result);
            s.record(call);
            return result;
        }
    }
};

// ---- RecordingGl ------------------------------------------------------------

RecordingGl::RecordingGl(GlDeviceProfile profile) : state_(std::make_unique<State>(profile)) {}

RecordingGl::~RecordingGl() { uninstall(); }

void RecordingGl::install(GlFunctions& table) {
    fatalAssert(activeRecordingGl == nullptr || activeRecordingGl == this);
    swap_.install<Dispatch>(table);
    activeRecordingGl = this;
}

void RecordingGl::uninstall() {
    if (swap_.restore()) activeRecordingGl = nullptr;
}

const GlDeviceProfile& RecordingGl::profile() const { return state_->answers.profile(); }

void RecordingGl::setProfile(const GlDeviceProfile& profile) {
    state_->answers = GlProfileAnswers(profile);
    state_->uniformBindings.resize(std::size_t(state_->limit(GL_MAX_UNIFORM_BUFFER_BINDINGS, 0)));
}

const std::vector<std::string>& RecordingGl::calls() const { return state_->calls; }

std::vector<std::string> RecordingGl::takeCalls() { return std::exchange(state_->calls, {}); }

void RecordingGl::setLogging(bool on) { state_->logging = on; }

const std::vector<RecordingGl::Error>& RecordingGl::errors() const { return state_->errors; }

void RecordingGl::clearErrors() {
    state_->errors.clear();
    state_->pendingError = GL_NO_ERROR;
}

void RecordingGl::setShaderCompiler(ShaderCompiler compiler) { state_->compiler = std::move(compiler); }

void RecordingGl::setProgramLinker(ProgramLinker linker) { state_->linker = std::move(linker); }

std::optional<std::vector<std::uint8_t>> RecordingGl::bufferContents(GLuint buffer) const {
    auto it = state_->buffers.find(buffer);
    if (it == state_->buffers.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.data.get(), it->second.data.get() + it->second.size);
}

std::optional<std::string> RecordingGl::shaderSource(GLuint shader) const {
    auto it = state_->shaders.find(shader);
    if (it == state_->shaders.end()) return std::nullopt;
    return it->second.source;
}

std::optional<RecordingGl::TextureImage> RecordingGl::textureImage(GLuint texture, GLenum target, GLint level) const {
    auto it = state_->textures.find(texture);
    if (it == state_->textures.end()) return std::nullopt;
    auto image = it->second.images.find({target, level});
    if (image == it->second.images.end()) return std::nullopt;
    return image->second;
}

std::vector<RecordingGl::Clear> RecordingGl::takeClears() { return std::exchange(state_->clears, {}); }

std::optional<std::vector<std::uint8_t>> RecordingGl::uniformBytes(GLuint program, GLint location) const {
    auto it = state_->programs.find(program);
    if (it == state_->programs.end()) return std::nullopt;
    auto value = it->second.uniforms.find(location);
    if (value == it->second.uniforms.end()) return std::nullopt;
    return value->second;
}

// ---- State helpers ----------------------------------------------------------

RecordingGl::State::State(const GlDeviceProfile& profile) : answers(profile) {
    vertexArrays[0];
    uniformBindings.resize(std::size_t(limit(GL_MAX_UNIFORM_BUFFER_BINDINGS, 0)));
}

int RecordingGl::State::limit(GLenum pname, int fallback) const { return answers.integer(pname, fallback); }

bool RecordingGl::State::available(GlCall& call) {
    const GlFunctionInfo& info = glFunctionInfo(call.id);
    const GlDeviceProfile& profile = answers.profile();
    if (info.extension ? profile.hasExtension(info.extension) : profile.version >= info.version) return true;
    return error(call, GL_INVALID_OPERATION,
                 std::string("not on this device (needs ") +
                     (info.extension ? info.extension : "OpenGL ES " + std::to_string(info.version / 10) + "." +
                                                            std::to_string(info.version % 10)) +
                     ")");
}

bool RecordingGl::State::error(const GlCall& call, GLenum code, const std::string& why) {
    const std::string message = std::string(glFunctionInfo(call.id).name) + ": " + why;
    errors.push_back({code, message});
    if (pendingError == GL_NO_ERROR) pendingError = code;
    if (debugCallback && enabled.count(GL_DEBUG_OUTPUT_KHR))
        debugCallback(GL_DEBUG_SOURCE_API_KHR, GL_DEBUG_TYPE_ERROR_KHR, code, GL_DEBUG_SEVERITY_HIGH_KHR,
                      GLsizei(message.size()), message.c_str(), debugUserParam);
    return false;
}

void RecordingGl::State::record(GlCall& call) {
    if (!logging) return;
    std::string line = glFunctionInfo(call.id).name;
    line += '(';
    for (int i = 0; i < call.argCount; ++i) {
        if (i) line += ", ";
        line += call.args[i];
    }
    line += ')';
    if (!call.result.empty()) line += " -> " + call.result;
    if (!call.after.empty()) line += " " + call.after;
    calls.push_back(std::move(line));
}

std::string glNamesText(const GLuint* names, int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + std::to_string(names[i]);
    return text + "]";
}

std::string glNumbersText(const GLint* values, int count) {
    if (count > 16) return glBytesText(values, std::int64_t(count) * 4);
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + std::to_string(values[i]);
    return text + "]";
}

std::string glNumbersText(const GLfloat* values, int count) {
    if (count > 16) return glBytesText(values, std::int64_t(count) * 4);
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + glFloatText(values[i]);
    return text + "]";
}

// ---- State and queries ------------------------------------------------------

namespace {

bool isCapability(GLenum cap, int version) {
    switch (cap) {
        case GL_CULL_FACE:
        case GL_DEPTH_TEST:
        case GL_STENCIL_TEST:
        case GL_SCISSOR_TEST:
        case GL_BLEND:
        case GL_DITHER:
        case GL_POLYGON_OFFSET_FILL:
        case GL_SAMPLE_ALPHA_TO_COVERAGE:
        case GL_SAMPLE_COVERAGE:
        case GL_DEBUG_OUTPUT_KHR:
        case GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR:
            return true;
        case GL_PRIMITIVE_RESTART_FIXED_INDEX:
        case GL_RASTERIZER_DISCARD:
            return version >= 30;
        default:
            return false;
    }
}

}  // namespace

void RecordingGl::State::on(GlFn<F::glEnable>, GlCall& call, GLenum cap) {
    if (!isCapability(cap, version())) return void(error(call, GL_INVALID_ENUM, "unknown capability"));
    enabled.insert(cap);
}

void RecordingGl::State::on(GlFn<F::glDisable>, GlCall& call, GLenum cap) {
    if (!isCapability(cap, version())) return void(error(call, GL_INVALID_ENUM, "unknown capability"));
    enabled.erase(cap);
}

void RecordingGl::State::on(GlFn<F::glViewport>, GlCall& call, GLint x, GLint y, GLsizei width, GLsizei height) {
    if (width < 0 || height < 0) return void(error(call, GL_INVALID_VALUE, "negative size"));
    viewport = {x, y, width, height};
}

void RecordingGl::State::on(GlFn<F::glScissor>, GlCall& call, GLint x, GLint y, GLsizei width, GLsizei height) {
    if (width < 0 || height < 0) return void(error(call, GL_INVALID_VALUE, "negative size"));
    scissor = {x, y, width, height};
}

void RecordingGl::State::on(GlFn<F::glClearColor>, GlCall&, GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    clearColor = {r, g, b, a};
}

void RecordingGl::State::on(GlFn<F::glColorMask>, GlCall&, GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    colorMask = {r != GL_FALSE, g != GL_FALSE, b != GL_FALSE, a != GL_FALSE};
}

void RecordingGl::State::on(GlFn<F::glDepthMask>, GlCall&, GLboolean flag) { depthMask = flag != GL_FALSE; }

void RecordingGl::State::on(GlFn<F::glStencilMask>, GlCall&, GLuint mask) { stencilMask = mask; }

void RecordingGl::State::on(GlFn<F::glClear>, GlCall& call, GLbitfield mask) {
    constexpr GLbitfield kBuffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (mask & ~kBuffers) return void(error(call, GL_INVALID_VALUE, "unknown buffer bits"));
    GLbitfield cleared = mask;
    if (std::none_of(colorMask.begin(), colorMask.end(), [](bool on) { return on; }))
        cleared &= ~GLbitfield(GL_COLOR_BUFFER_BIT);
    if (!depthMask) cleared &= ~GLbitfield(GL_DEPTH_BUFFER_BIT);
    if ((stencilMask & 0xFF) == 0) cleared &= ~GLbitfield(GL_STENCIL_BUFFER_BIT);
    if (cleared != mask) call.after = "masked off: " + glBitsText('c', mask & ~cleared);
    if (logging) clears.push_back({drawFramebuffer, mask, cleared});
}

void RecordingGl::State::on(GlFn<F::glDepthRangef>, GlCall&, GLfloat nearValue, GLfloat farValue) {
    depthRange = {std::clamp(nearValue, 0.0f, 1.0f), std::clamp(farValue, 0.0f, 1.0f)};
}

void RecordingGl::State::on(GlFn<F::glLineWidth>, GlCall& call, GLfloat width) {
    if (!(width > 0)) return void(error(call, GL_INVALID_VALUE, "width not above 0"));
    lineWidth = width;
}

GLenum RecordingGl::State::on(GlFn<F::glGetError>, GlCall&) { return std::exchange(pendingError, GL_NO_ERROR); }

const GLubyte* RecordingGl::State::on(GlFn<F::glGetString>, GlCall& call, GLenum name) {
    const GLubyte* text = answers.string(name);
    if (!text) error(call, GL_INVALID_ENUM, "unknown name");
    call.result = glQuotedText(reinterpret_cast<const char*>(text));
    return text;
}

const GLubyte* RecordingGl::State::on(GlFn<F::glGetStringi>, GlCall& call, GLenum name, GLuint index) {
    if (name != GL_EXTENSIONS) {
        error(call, GL_INVALID_ENUM, "only GL_EXTENSIONS has indexed strings");
        return nullptr;
    }
    const GLubyte* text = answers.extension(index);
    if (!text) error(call, GL_INVALID_VALUE, "index past the extensions");
    call.result = glQuotedText(reinterpret_cast<const char*>(text));
    return text;
}

int RecordingGl::State::stateIntegers(GLenum pname, GLint* out) const {
    auto one = [&](GLint value) {
        out[0] = value;
        return 1;
    };
    auto texture = [&](GLenum target) {
        auto it = textureBindings.find({activeUnit, target});
        return one(it == textureBindings.end() ? 0 : GLint(it->second));
    };
    const bool es3 = version() >= 30;
    switch (pname) {
        case GL_ARRAY_BUFFER_BINDING: return one(GLint(boundBufferName(GL_ARRAY_BUFFER)));
        case GL_ELEMENT_ARRAY_BUFFER_BINDING: return one(GLint(vertexArrays.at(vertexArray).elementBuffer));
        case GL_CURRENT_PROGRAM: return one(GLint(program));
        case GL_ACTIVE_TEXTURE: return one(GLint(GL_TEXTURE0 + activeUnit));
        case GL_TEXTURE_BINDING_2D: return texture(GL_TEXTURE_2D);
        case GL_TEXTURE_BINDING_CUBE_MAP: return texture(GL_TEXTURE_CUBE_MAP);
        case GL_FRAMEBUFFER_BINDING: return one(GLint(drawFramebuffer));
        case GL_RENDERBUFFER_BINDING: return one(GLint(renderbuffer));
        case GL_PACK_ALIGNMENT: return one(pack.alignment);
        case GL_UNPACK_ALIGNMENT: return one(unpack.alignment);
        case GL_VIEWPORT: std::copy(viewport.begin(), viewport.end(), out); return 4;
        case GL_SCISSOR_BOX: std::copy(scissor.begin(), scissor.end(), out); return 4;
        case GL_VERTEX_ARRAY_BINDING:  // = GL_VERTEX_ARRAY_BINDING_OES
            return es3 || answers.profile().hasExtension("GL_OES_vertex_array_object") ? one(GLint(vertexArray)) : -1;
        default: break;
    }
    if (!es3) return -1;
    switch (pname) {
        case GL_UNIFORM_BUFFER_BINDING: return one(GLint(boundBufferName(GL_UNIFORM_BUFFER)));
        case GL_PIXEL_PACK_BUFFER_BINDING: return one(GLint(boundBufferName(GL_PIXEL_PACK_BUFFER)));
        case GL_PIXEL_UNPACK_BUFFER_BINDING: return one(GLint(boundBufferName(GL_PIXEL_UNPACK_BUFFER)));
        case GL_TEXTURE_BINDING_2D_ARRAY: return texture(GL_TEXTURE_2D_ARRAY);
        case GL_TEXTURE_BINDING_3D: return texture(GL_TEXTURE_3D);
        case GL_READ_FRAMEBUFFER_BINDING: return one(GLint(readFramebuffer));
        case GL_READ_BUFFER: return one(GLint(readBuffer));
        case GL_PACK_ROW_LENGTH: return one(pack.rowLength);
        case GL_PACK_SKIP_PIXELS: return one(pack.skipPixels);
        case GL_PACK_SKIP_ROWS: return one(pack.skipRows);
        case GL_UNPACK_ROW_LENGTH: return one(unpack.rowLength);
        case GL_UNPACK_SKIP_PIXELS: return one(unpack.skipPixels);
        case GL_UNPACK_SKIP_ROWS: return one(unpack.skipRows);
        case GL_UNPACK_IMAGE_HEIGHT: return one(unpack.imageHeight);
        case GL_UNPACK_SKIP_IMAGES: return one(unpack.skipImages);
        default: return -1;
    }
}

void RecordingGl::State::on(GlFn<F::glGetIntegerv>, GlCall& call, GLenum pname, GLint* data) {
    int count = stateIntegers(pname, data);
    if (count < 0) count = answers.integers(pname, data);
    if (count < 0) return void(error(call, GL_INVALID_ENUM, "unknown parameter " + glEnumText(pname)));
    call.args[1] = glNumbersText(data, count);
}

void RecordingGl::State::on(GlFn<F::glGetFloatv>, GlCall& call, GLenum pname, GLfloat* data) {
    int count = -1;
    switch (pname) {
        case GL_COLOR_CLEAR_VALUE: std::copy(clearColor.begin(), clearColor.end(), data), count = 4; break;
        case GL_DEPTH_RANGE: std::copy(depthRange.begin(), depthRange.end(), data), count = 2; break;
        case GL_LINE_WIDTH: data[0] = lineWidth, count = 1; break;
        default: {
            GLint integers[4];
            count = stateIntegers(pname, integers);
            for (int i = 0; i < count; ++i) data[i] = GLfloat(integers[i]);
            if (count < 0) count = answers.floats(pname, data);
        }
    }
    if (count < 0) return void(error(call, GL_INVALID_ENUM, "unknown parameter " + glEnumText(pname)));
    call.args[1] = glNumbersText(data, count);
}

void RecordingGl::State::on(GlFn<F::glGetIntegeri_v>, GlCall& call, GLenum target, GLuint index, GLint* data) {
    if (target != GL_UNIFORM_BUFFER_BINDING && target != GL_UNIFORM_BUFFER_START && target != GL_UNIFORM_BUFFER_SIZE)
        return void(error(call, GL_INVALID_ENUM, "unknown target"));
    if (index >= uniformBindings.size()) return void(error(call, GL_INVALID_VALUE, "index past the bindings"));
    const IndexedBinding& b = uniformBindings[index];
    data[0] = target == GL_UNIFORM_BUFFER_BINDING ? GLint(b.buffer)
              : target == GL_UNIFORM_BUFFER_START ? GLint(b.offset)
                                                  : GLint(b.size);
    call.args[2] = glNumbersText(data, 1);
}

void RecordingGl::State::on(GlFn<F::glDebugMessageCallbackKHR>, GlCall& call, GLDEBUGPROCKHR callback,
                            const void* userParam) {
    debugCallback = callback;
    debugUserParam = userParam;
    call.args[0] = callback ? "callback" : "null";
    call.args[1] = userParam ? "user" : "null";
}

void RecordingGl::State::on(GlFn<F::glDebugMessageControlKHR>, GlCall& call, GLenum, GLenum, GLenum, GLsizei count,
                            const GLuint* ids, GLboolean) {
    if (count < 0) return void(error(call, GL_INVALID_VALUE, "negative count"));
    if (ids) call.args[4] = glNamesText(ids, count);
}

}  // namespace keld
