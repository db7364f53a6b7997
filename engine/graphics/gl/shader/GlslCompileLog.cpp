#include "engine/graphics/gl/shader/GlslCompileLog.h"

#include <algorithm>

#include "engine/core/os/Log.h"

namespace keld {

namespace {

constexpr const char* kRule = "===============================";
// A compiler log larger than this is cut (a broken driver must not make us
// allocate without bound).
constexpr GLint kMaxInfoLog = 1 << 20;

}  // namespace

std::vector<std::string> numberedSourceLines(const char* const* sources, const GLint* lengths, int count) {
    std::vector<std::string> lines;
    int number = 1;
    for (int s = 0; s < count; ++s) {
        const char* text = sources[s];
        if (!text || lengths[s] <= 0) continue;
        const std::string_view all(text, size_t(lengths[s]));
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find_first_of("\r\n", start);
            if (end == std::string_view::npos) end = all.size();
            lines.push_back("/*" + std::to_string(number++) + "*/ " + std::string(all.substr(start, end - start)));
            if (end < all.size() && all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n') ++end;
            start = end + 1;
        }
    }
    return lines;
}

void gl_logShaderFunctionCompileError(const char* shaderName, bool isVertex, GLuint glShader,
                                      const char* const* sources, const GLint* lengths,
                                      const std::vector<std::string>& extra) {
    GlFunctions& g = gl();
    GLint length = 0;
    g.glGetShaderiv(glShader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return;
    length = std::min(length, kMaxInfoLog);
    logMessage("%s", kRule);
    for (const std::string& line : numberedSourceLines(sources, lengths, 2)) logMessage("%s", line.c_str());
    for (const std::string& line : extra) logMessage("%s", line.c_str());
    logMessage("%s", kRule);
    std::string log(size_t(length), '\0');
    GLsizei written = 0;
    g.glGetShaderInfoLog(glShader, length, &written, log.data());
    log.resize(size_t(std::clamp<GLsizei>(written, 0, length)));
    logError(__FILE__, "gl_logShaderFunctionCompileError", 551, "%s, type: %s, compile log: (size: %d) [\n%s\n]\n",
             shaderName, isVertex ? "vertex" : "fragment", int(length), log.c_str());
}

}  // namespace keld
