// The software ETC1 and DXT decoders stand in for GPUs that cannot sample
// those formats, so they must give the pixels a GPU gives. Each block set is
// uploaded compressed to OpenGL ES, drawn texel for pixel into an RGBA8
// framebuffer and read back, on the headless context. Skips when there is
// none.

#include "engine/files/DxtDecoder.h"
#include "engine/files/Etc1Decoder.h"
#include "support/GlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace keld {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr GLenum kGlEtc1 = 0x8D64;      // ETC1_RGB8_OES
constexpr GLenum kGlEtc2Rgb = 0x9274;   // COMPRESSED_RGB8_ETC2 (ES 3), a superset of ETC1
constexpr GLenum kGlDxt1Rgb = 0x83F0;   // COMPRESSED_RGB_S3TC_DXT1_EXT
constexpr GLenum kGlDxt1Rgba = 0x83F1;  // COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum kGlDxt3 = 0x83F2;
constexpr GLenum kGlDxt5 = 0x83F3;
constexpr std::int16_t kEtc1 = 54;

// The headless context with its extensions, looked up once per process.
struct GlContext {
    bool ok = false;
    std::string failure;
    int esVersion = 0;
    std::set<std::string> extensions;

    bool has(const char* name) const { return extensions.count(name) != 0; }
};

const GlContext& glContext() {
    static GlContext context;
    linux_platform::HeadlessEglContext* headless = test::glTestContext();
    if (!headless) {
        context.failure = test::contextFailure();
        return context;
    }
    if (!context.ok) {
        context.esVersion = headless->version() / 10;
        std::istringstream in(reinterpret_cast<const char*>(gl().glGetString(GL_EXTENSIONS)));
        std::string word;
        while (in >> word) context.extensions.insert(word);
        context.ok = true;
    }
    return context;
}

GLuint compileProgram() {
    static const char* const kVertex =
        "attribute vec2 position;\n"
        "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
    // Pixel (x, y) samples texel (x, y) at its centre; framebuffer row 0 is
    // the first row read back and the texture's first row.
    static const char* const kFragment =
        "precision highp float;\n"
        "uniform sampler2D image;\n"
        "uniform vec2 size;\n"
        "void main() { gl_FragColor = texture2D(image, gl_FragCoord.xy / size); }\n";
    auto shader = [](GLenum type, const char* source) {
        const GLuint s = gl().glCreateShader(type);
        gl().glShaderSource(s, 1, &source, nullptr);
        gl().glCompileShader(s);
        GLint ok = 0;
        gl().glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        return ok ? s : 0u;
    };
    const GLuint vertex = shader(GL_VERTEX_SHADER, kVertex);
    const GLuint fragment = shader(GL_FRAGMENT_SHADER, kFragment);
    if (!vertex || !fragment) return 0;
    const GLuint program = gl().glCreateProgram();
    gl().glAttachShader(program, vertex);
    gl().glAttachShader(program, fragment);
    gl().glLinkProgram(program);
    gl().glDeleteShader(vertex);
    gl().glDeleteShader(fragment);
    GLint ok = 0;
    gl().glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok ? program : 0u;
}

// What the GL samples from a compressed level, as RGBA8 rows top to bottom;
// empty (with `error` set) when the GL refuses it.
Bytes sampleWithGl(GLenum glFormat, const Bytes& blocks, int width, int height, std::string& error) {
    static const GLuint program = compileProgram();
    if (!program) {
        error = "shader program did not build";
        return {};
    }
    while (gl().glGetError() != GL_NO_ERROR) {
    }
    GLuint textures[2] = {0, 0};
    GLuint framebuffer = 0;
    gl().glGenTextures(2, textures);
    gl().glActiveTexture(GL_TEXTURE0);
    gl().glBindTexture(GL_TEXTURE_2D, textures[0]);
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl().glCompressedTexImage2D(GL_TEXTURE_2D, 0, glFormat, width, height, 0, GLsizei(blocks.size()), blocks.data());
    Bytes pixels;
    if (const GLenum e = gl().glGetError(); e != GL_NO_ERROR) {
        error = "glCompressedTexImage2D error " + std::to_string(e);
    } else {
        gl().glBindTexture(GL_TEXTURE_2D, textures[1]);
        gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl().glGenFramebuffers(1, &framebuffer);
        gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
        if (gl().glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "RGBA8 framebuffer incomplete";
        } else {
            gl().glBindTexture(GL_TEXTURE_2D, textures[0]);
            gl().glViewport(0, 0, width, height);
            gl().glDisable(GL_BLEND);
            gl().glUseProgram(program);
            gl().glUniform1i(gl().glGetUniformLocation(program, "image"), 0);
            const GLfloat size[] = {float(width), float(height)};
            gl().glUniform2fv(gl().glGetUniformLocation(program, "size"), 1, size);
            static const GLfloat kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
            const GLuint position = GLuint(gl().glGetAttribLocation(program, "position"));
            gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
            gl().glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
            gl().glEnableVertexAttribArray(position);
            gl().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            pixels.resize(std::size_t(width) * height * 4);
            gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
            gl().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            if (const GLenum e = gl().glGetError(); e != GL_NO_ERROR) {
                error = "draw or read error " + std::to_string(e);
                pixels.clear();
            }
        }
    }
    gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (framebuffer) gl().glDeleteFramebuffers(1, &framebuffer);
    gl().glDeleteTextures(2, textures);
    return pixels;
}

// ETC1 block: base colour bytes as stored, the two table codewords, the mode
// bits, and the 2-bit pixel index values in raster order (bit 1 = sign).
Bytes etc1Block(std::uint8_t r, std::uint8_t g, std::uint8_t b, int table1, int table2, bool differential, bool flip,
                const int (&values)[16]) {
    std::uint32_t low = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int v = values[y * 4 + x];
            const int i = x * 4 + y;
            low |= std::uint32_t(v & 1) << i | std::uint32_t(v >> 1 & 1) << (16 + i);
        }
    }
    return {r, g, b, std::uint8_t(table1 << 5 | table2 << 2 | int(differential) << 1 | int(flip)),
            std::uint8_t(low >> 24), std::uint8_t(low >> 16), std::uint8_t(low >> 8), std::uint8_t(low)};
}

// DXT colour part: RGB565 end points (little-endian) and 2-bit indices in
// raster order, lowest bits first.
Bytes dxtColour(std::uint16_t c0, std::uint16_t c1, const int (&indices)[16]) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= std::uint32_t(indices[i] & 3) << (2 * i);
    return {std::uint8_t(c0), std::uint8_t(c0 >> 8), std::uint8_t(c1),          std::uint8_t(c1 >> 8),
            std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16), std::uint8_t(bits >> 24)};
}

Bytes dxt3Block(const int (&alphas)[16], const Bytes& colour) {
    Bytes b(8, 0);
    for (int i = 0; i < 16; ++i) b[i / 2] |= std::uint8_t((alphas[i] & 15) << (4 * (i % 2)));
    b.insert(b.end(), colour.begin(), colour.end());
    return b;
}

Bytes dxt5Block(std::uint8_t a0, std::uint8_t a1, const int (&indices)[16], const Bytes& colour) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= std::uint64_t(indices[i] & 7) << (3 * i);
    Bytes b = {a0, a1};
    for (int i = 0; i < 6; ++i) b.push_back(std::uint8_t(bits >> (8 * i)));
    b.insert(b.end(), colour.begin(), colour.end());
    return b;
}

// An ETC1 block with random bits whose differential colours stay in range
// (blocks that leave it are not ETC1; ETC2 reads them as other modes).
Bytes randomEtc1Block(std::mt19937& random) {
    for (;;) {
        Bytes b(8);
        for (auto& byte : b) byte = std::uint8_t(random());
        if (!(b[3] & 2)) return b;
        bool inRange = true;
        for (int c = 0; c < 3; ++c) {
            const int delta = (b[c] & 7) >= 4 ? (b[c] & 7) - 8 : (b[c] & 7);
            const int second = (b[c] >> 3) + delta;
            inRange = inRange && second >= 0 && second <= 31;
        }
        if (inRange) return b;
    }
}

struct Format {
    const char* name;
    std::int16_t code;  // renderer pixel-format code
    // Largest per-channel differences allowed. ETC1 fixes every value
    // exactly. S3TC leaves the rounding of interpolated values open:
    // libsquish truncates thirds, halves and sevenths, llvmpipe's fixed-point
    // blend lands within one of the exact colour and up to 1.2 above the exact
    // DXT5 alpha (250 and 3 at 3:4 give 108 and 110 against 108.86).
    int colourTolerance;
    int alphaTolerance;
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

std::string formatName(const ::testing::TestParamInfo<Format>& info) { return info.param.name; }

class TextureGlSamplingTest : public ::testing::TestWithParam<Format> {};

struct Level {
    std::string name;
    int width, height;
    Bytes blocks;
};

std::vector<Level> etc1Levels() {
    const int ramp[16] = {0, 1, 2, 3, 1, 0, 3, 2, 2, 3, 0, 1, 3, 2, 1, 0};
    const int mixed[16] = {3, 3, 0, 0, 2, 2, 1, 1, 0, 1, 2, 3, 3, 2, 1, 0};
    std::vector<Level> levels = {
        {"individual side by side", 4, 4, etc1Block(0xF0, 0x0F, 0x80, 0, 7, false, false, ramp)},
        {"individual stacked", 4, 4, etc1Block(0x3C, 0xA5, 0x69, 3, 5, false, true, mixed)},
        // (31, 0, 16) and (31 - 4, 0 + 3, 16 + 0)
        {"differential side by side", 4, 4, etc1Block(0xFC, 0x03, 0x80, 1, 2, true, false, mixed)},
        {"differential stacked", 4, 4, etc1Block(0x83, 0x7A, 0x41, 6, 4, true, true, ramp)},
        // Extreme colours with the largest modifiers clamp at 0 and 255.
        {"clamped", 4, 4, etc1Block(0xF0, 0xF0, 0x0F, 7, 7, false, true, ramp)},
    };
    std::mt19937 random(1234);
    Level random16 = {"random blocks", 16, 16, {}};
    for (int i = 0; i < 16; ++i) {
        const Bytes b = randomEtc1Block(random);
        random16.blocks.insert(random16.blocks.end(), b.begin(), b.end());
    }
    levels.push_back(random16);
    // A level that ends inside its blocks.
    Level partial = {"partial blocks", 6, 5, {}};
    for (int i = 0; i < 4; ++i) {
        const Bytes b = randomEtc1Block(random);
        partial.blocks.insert(partial.blocks.end(), b.begin(), b.end());
    }
    levels.push_back(partial);
    return levels;
}

std::vector<Level> dxtLevels(std::int16_t code) {
    const int all[16] = {0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2};
    const std::uint16_t red = 0xF800, blue = 0x001F;
    // End points whose thirds and halves fall between integers.
    const std::uint16_t odd0 = 0x7BCF, odd1 = 0x2145;
    const Bytes four = dxtColour(red, blue, all);
    const Bytes three = dxtColour(blue, red, all);  // c0 < c1: three colours and (in DXT1) transparent
    const Bytes equal = dxtColour(odd0, odd0, all);
    const Bytes fractional = dxtColour(odd0, odd1, all);
    const Bytes fractionalThree = dxtColour(odd1, odd0, all);
    std::vector<Level> levels;
    if (code == kPixelFormatDxt1Rgb || code == kPixelFormatDxt1Rgba) {
        levels = {{"four colours", 4, 4, four},           {"three colours", 4, 4, three},
                  {"equal end points", 4, 4, equal},       {"fractional four", 4, 4, fractional},
                  {"fractional three", 4, 4, fractionalThree}};
    } else if (code == kPixelFormatDxt3) {
        const int alphas[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        levels = {{"explicit alpha", 4, 4, dxt3Block(alphas, fractional)},
                  {"colours ignore end point order", 4, 4, dxt3Block(alphas, three)}};
    } else {
        const int ramp[16] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
        levels = {{"eight alphas", 4, 4, dxt5Block(250, 3, ramp, four)},
                  {"six alphas with 0 and 255", 4, 4, dxt5Block(17, 201, ramp, fractional)},
                  {"equal alphas", 4, 4, dxt5Block(99, 99, ramp, fractionalThree)},
                  {"colours ignore end point order", 4, 4, dxt5Block(255, 0, ramp, three)}};
    }
    std::mt19937 random(std::uint32_t(4321 + code));
    const int blockBytes = dxtBlockBytes(code);
    for (auto [name, width, height] : {std::tuple{"random blocks", 32, 32}, std::tuple{"partial blocks", 7, 6}}) {
        Level level = {name, width, height, {}};
        const int count = ((width + 3) / 4) * ((height + 3) / 4) * blockBytes;
        for (int i = 0; i < count; ++i) level.blocks.push_back(std::uint8_t(random()));
        levels.push_back(level);
    }
    return levels;
}

GLenum glFormatFor(std::int16_t code, const GlContext& context) {
    const bool s3tc = context.has("GL_EXT_texture_compression_s3tc") || context.has("GL_OES_texture_compression_S3TC");
    switch (code) {
        case kEtc1:
            if (context.has("GL_OES_compressed_ETC1_RGB8_texture")) return kGlEtc1;
            return context.esVersion >= 3 ? kGlEtc2Rgb : 0;
        case kPixelFormatDxt1Rgb:
        case kPixelFormatDxt1Rgba: {
            const bool dxt1 = s3tc || context.has("GL_EXT_texture_compression_dxt1") ||
                              context.has("GL_ANGLE_texture_compression_dxt1");
            if (!dxt1) return 0;
            return code == kPixelFormatDxt1Rgb ? kGlDxt1Rgb : kGlDxt1Rgba;
        }
        case kPixelFormatDxt3: return s3tc || context.has("GL_ANGLE_texture_compression_dxt3") ? kGlDxt3 : 0;
        case kPixelFormatDxt5: return s3tc || context.has("GL_ANGLE_texture_compression_dxt5") ? kGlDxt5 : 0;
        default: return 0;
    }
}

TEST_P(TextureGlSamplingTest, DecodersMatchGlSampling) {
    const Format& format = GetParam();
    const GlContext& context = glContext();
    if (!context.ok) GTEST_SKIP() << context.failure;
    const GLenum glFormat = glFormatFor(format.code, context);
    if (!glFormat) GTEST_SKIP() << "the GL cannot sample " << format.name;
    const std::vector<Level> levels = format.code == kEtc1 ? etc1Levels() : dxtLevels(format.code);
    for (const Level& level : levels) {
        SCOPED_TRACE(level.name);
        const Bytes ours = format.code == kEtc1
                               ? decodeEtc1(level.blocks.data(), std::int64_t(level.blocks.size()), level.width,
                                            level.height)
                               : decodeDxt(format.code, level.blocks.data(), std::int64_t(level.blocks.size()),
                                           level.width, level.height);
        std::string error;
        const Bytes theirs = sampleWithGl(glFormat, level.blocks, level.width, level.height, error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_EQ(ours.size(), theirs.size());
        int reported = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const int difference = std::abs(int(ours[i]) - int(theirs[i]));
            if (difference <= (i % 4 == 3 ? format.alphaTolerance : format.colourTolerance)) continue;
            const std::size_t pixel = i / 4;
            ADD_FAILURE() << "pixel (" << pixel % level.width << ", " << pixel / level.width << ") channel "
                          << i % 4 << ": ours " << int(ours[i]) << ", GL " << int(theirs[i]);
            if (++reported == 8) break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TextureGlSamplingTest,
                         ::testing::Values(Format{"Etc1", kEtc1, 0, 0}, Format{"Dxt1Rgb", kPixelFormatDxt1Rgb, 1, 0},
                                         Format{"Dxt1Rgba", kPixelFormatDxt1Rgba, 1, 0},
                                         Format{"Dxt3", kPixelFormatDxt3, 1, 0},
                                         Format{"Dxt5", kPixelFormatDxt5, 1, 2}),
                         formatName);

}  // namespace
}  // namespace keld
