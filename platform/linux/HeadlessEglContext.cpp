#include "platform/linux/HeadlessEglContext.h"

// The GL headers come first, without prototypes.
#include "engine/graphics/gl/GlHeaders.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace keld::linux_platform {

namespace {

bool hasToken(const char* list, const char* token) {
    if (!list) return false;
    std::istringstream in(list);
    std::string word;
    while (in >> word)
        if (word == token) return true;
    return false;
}

std::string eglErrorText(const char* step) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", step, unsigned(eglGetError()));
    return text;
}

void* loadProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// The extension queries with some names left out. The real entry points are
// kept so that the lists can be built again.
struct HiddenExtensions {
    std::vector<std::string> names;
    PFNGLGETSTRINGPROC getString = nullptr;
    PFNGLGETSTRINGIPROC getStringi = nullptr;
    PFNGLGETINTEGERVPROC getIntegerv = nullptr;
    std::string joined;
    std::vector<std::string> kept;

    bool hidden(const std::string& name) const {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // `indexed`: the context has glGetStringi (OpenGL ES 3).
    void build(bool indexed) {
        kept.clear();
        joined.clear();
        if (const GLubyte* all = getString(GL_EXTENSIONS)) {
            const std::string list = reinterpret_cast<const char*>(all);
            std::istringstream in(list);
            std::string word;
            while (in >> word) {
                if (hidden(word)) continue;
                joined += (joined.empty() ? "" : " ") + word;
            }
            if (!list.empty() && list.back() == ' ' && !joined.empty()) joined += ' ';
        }
        if (indexed) {
            GLint count = 0;
            getIntegerv(GL_NUM_EXTENSIONS, &count);
            for (GLint i = 0; i < count; ++i) {
                const GLubyte* name = getStringi(GL_EXTENSIONS, GLuint(i));
                if (name && !hidden(reinterpret_cast<const char*>(name)))
                    kept.emplace_back(reinterpret_cast<const char*>(name));
            }
        }
    }
};

HiddenExtensions& hiddenExtensions() {
    static HiddenExtensions* hidden = new HiddenExtensions;
    return *hidden;
}

const GLubyte* GL_APIENTRY filteredGetString(GLenum name) {
    const HiddenExtensions& h = hiddenExtensions();
    if (name == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>(h.joined.c_str());
    return h.getString(name);
}

const GLubyte* GL_APIENTRY filteredGetStringi(GLenum name, GLuint index) {
    const HiddenExtensions& h = hiddenExtensions();
    if (name != GL_EXTENSIONS) return h.getStringi(name, index);
    return index < h.kept.size() ? reinterpret_cast<const GLubyte*>(h.kept[index].c_str()) : nullptr;
}

void GL_APIENTRY filteredGetIntegerv(GLenum pname, GLint* data) {
    const HiddenExtensions& h = hiddenExtensions();
    if (pname == GL_NUM_EXTENSIONS)
        *data = GLint(h.kept.size());
    else
        h.getIntegerv(pname, data);
}

HeadlessEglContext* made = nullptr;

std::string& failureText() {
    static std::string* text = new std::string;
    return *text;
}

}  // namespace

HeadlessEglContext* HeadlessEglContext::get() {
    static const bool tried = [] {
        auto* context = new HeadlessEglContext;
        std::string why;
        if (context->create(why)) {
            made = context;
        } else {
            failureText() = "no OpenGL ES context: " + why;
            delete context;
        }
        return true;
    }();
    (void)tried;
    return made;
}

const std::string& HeadlessEglContext::failure() { return failureText(); }

bool HeadlessEglContext::create(std::string& why) {
    EGLDisplay display = EGL_NO_DISPLAY;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasToken(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) {
        why = "no EGL display";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        why = eglErrorText("eglInitialize");
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        why = eglErrorText("eglBindAPI");
        eglTerminate(display);
        return false;
    }
    for (const int wanted : {3, 2}) {
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                           EGL_PBUFFER_BIT,
                                           EGL_RENDERABLE_TYPE,
                                           wanted == 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_GREEN_SIZE,
                                           8,
                                           EGL_BLUE_SIZE,
                                           8,
                                           EGL_ALPHA_SIZE,
                                           8,
                                           EGL_DEPTH_SIZE,
                                           24,
                                           EGL_STENCIL_SIZE,
                                           8,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
            why = "no pbuffer config with depth 24 and stencil 8";
            continue;
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, wanted, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT) {
            why = eglErrorText("eglCreateContext");
            continue;
        }
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context)) {
            why = eglErrorText("a 1 x 1 pbuffer");
            if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
            eglDestroyContext(display, context);
            continue;
        }
        display_ = display;
        surface_ = surface;
        context_ = context;
        loadFunctions();
        const GLubyte* versionText = gl().glGetString ? gl().glGetString(GL_VERSION) : nullptr;
        int glMajor = 0, glMinor = 0;
        if (!versionText ||
            std::sscanf(reinterpret_cast<const char*>(versionText), "OpenGL ES %d.%d", &glMajor, &glMinor) != 2) {
            why = "the context reports no OpenGL ES version";
        } else {
            version_ = glMajor * 10 + glMinor;
            const std::vector<std::string> missing = missingGlFunctions(gl(), std::min(version_, 30));
            if (missing.empty()) return true;
            why = "the context lacks " + missing.front();
        }
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        gl() = {};
    }
    eglTerminate(display);
    return false;
}

bool HeadlessEglContext::makeCurrent() { return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE; }

void HeadlessEglContext::releaseCurrent() {
    if (eglGetCurrentContext() != context_) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void HeadlessEglContext::loadFunctions(GlFunctions& table) {
    loadGlFunctions(&loadProc, table);
    HiddenExtensions& h = hiddenExtensions();
    if (h.names.empty()) return;
    h.getString = table.glGetString;
    h.getStringi = table.glGetStringi;
    h.getIntegerv = table.glGetIntegerv;
    h.build(version_ >= 30);
    table.glGetString = &filteredGetString;
    table.glGetStringi = &filteredGetStringi;
    table.glGetIntegerv = &filteredGetIntegerv;
}

void HeadlessEglContext::hideExtensions(std::vector<std::string> names) {
    hiddenExtensions().names = std::move(names);
    loadFunctions();
}

}  // namespace keld::linux_platform
