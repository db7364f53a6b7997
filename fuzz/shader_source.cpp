// Shader source bytes, cut into chunks at zero bytes (file text never holds
// one): every token consumes what it returns, the preprocessor reaches the
// end of the chunks, and the parser's results stay within their limits.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/graphics/shader/source/ShaderParser.h"
#include "engine/graphics/shader/source/ShaderSourceInterface.h"
#include "fuzz/FuzzTarget.h"

namespace {

void checkTokenizer(std::string_view text) {
    keld::ShaderStream stream(text);
    char token[keld::kShaderTextSize];
    char blanks[keld::kShaderTextSize];
    for (;;) {
        const int32_t before = stream.remaining();
        const int code = stream.readToken(token, blanks);
        if (code < 0 || code > keld::kTokenOther) __builtin_trap();
        if (std::strlen(token) >= size_t(keld::kShaderTextSize)) __builtin_trap();
        if (code == keld::kTokenEnd) {
            if (stream.remaining() != 0) __builtin_trap();
            return;
        }
        if (stream.remaining() >= before) __builtin_trap();  // no progress: a hang
    }
}

}  // namespace

KELD_FUZZ_TARGET(shader_source)(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    keld::ShaderChunks chunks;
    size_t start = 0;
    for (size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\0') {
            chunks.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    checkTokenizer(bytes);

    keld::ShaderPreprocessor pre;
    keld::ShaderParseResults results;
    keld::ShaderSourceParser parser(pre, results);
    parser.parse(chunks);
    if (pre.sourceChunks) __builtin_trap();
    if (pre.nextToken() != keld::kTokenEnd) __builtin_trap();
    for (const auto& [name, s] : results.parsedStructs) {
        if (s.members.empty()) __builtin_trap();
        for (const keld::ShaderField& f : s.members) {
            if (f.colorIndex < -1 || f.colorIndex > 3 || f.blockKind != 9) __builtin_trap();
        }
    }
    for (const auto& [name, f] : results.parsedFunctions) {
        for (const keld::ShaderField& p : f.parameters) {
            if (p.colorIndex < -1 || p.colorIndex > 3 || p.blockKind > 9) __builtin_trap();
        }
    }
    for (int formatClass = -1; formatClass < 17; ++formatClass) results.supportsColorFormat(formatClass);
    const keld::ShaderSourceInterface source = keld::shaderSourceInterface(results);
    if (source.samplers.size() > 16) __builtin_trap();
    return 0;
}
