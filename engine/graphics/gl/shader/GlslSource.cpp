#include "engine/graphics/gl/shader/GlslSource.h"

#include <array>
#include <cstring>

#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"

namespace keld {

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
bool lowBit(const ShaderStateKey& key, int bit) { return (key.word0 >> bit) & 1; }
bool highBit(const ShaderStateKey& key, int bit) { return (key.word1 >> bit) & 1; }

void appendAll(std::string& out, std::initializer_list<const char*> lines) {
    for (const char* line : lines) out += line;
}

void appendArraySuffix(std::string& out, int32_t size, bool blank) {
    if (size < 1) return;
    out += blank ? " [" : "[";
    out += std::to_string(size);
    out += ']';
}

void appendVersionLines(std::string& out, const GlslSourceOptions& o) {
    const ShaderStateKey& key = o.key;
    if (o.glslVersion >= 300) {
        out += "#define VERSION 300\n";
        const bool fetch = (key.family() == 7 && lowBit(key, 8)) || (key.word0 >> 59) == 0x5 ||
                           (o.name == "ShadowVolume" && lowBit(key, 14));
        if (fetch) {
            out += "#extension GL_EXT_shader_framebuffer_fetch : require\r\n";
            out += "#define USE_EXT_FBO_FETCH 1\r\n";
        }
        if (o.multipleViewports && highBit(key, 17)) out += "#extension GL_ARB_shader_viewport_layer_array : enable\n";
        return;
    }
    out += "#define VERSION 200\n";
    if (o.shadowSamplers && lowBit(key, 34) && lowBit(key, 39)) {
        appendAll(out, {"#ifdef FRAGMENT_SHADER\n", "#extension GL_EXT_shadow_samplers : require\r\n", "#endif\n"});
    }
    if (o.textureLod && (o.name == "FL_Main" || o.name == "FL_PBR") && lowBit(key, 29) && highBit(key, 5)) {
        appendAll(out, {"#ifdef FRAGMENT_SHADER\n", "#extension GL_EXT_shader_texture_lod : require\r\n", "#endif\n"});
    }
}

void appendMacros(std::string& out, int glslVersion) {
    out += "#define ENGINE_VERSION 300\n";
    appendAll(out, {"#ifndef VERTEX_SHADER\n", "precision highp float;\n", "precision lowp int;\n", "#endif\n",
                    "#ifdef VERTEX_SHADER\n"});
    if (glslVersion < 300) {
        appendAll(out, {"#define in attribute\n", "#endif\n", "#define sampler2DLow lowp sampler2D\n",
                        "#define texture2DMipBias(P1, P2, P3) texture2D(P1, P2, P3)\n"});
        // Depth is read at high precision here too ("textureDepth"), where
        // the fragment stage has it (optional in ES 2); medium otherwise.
        appendAll(out, {"#if defined(VERTEX_SHADER) || defined(GL_FRAGMENT_PRECISION_HIGH)\n",
                        "#define sampler2DHigh highp sampler2D\n", "#else\n",
                        "#define sampler2DHigh mediump sampler2D\n", "#endif\n"});
    } else {
        appendAll(out, {"#define varying out\n", "#else\n", "#define varying in\n", "#endif\n",
                        "#define instanceId gl_InstanceID\n", "#define vertexId gl_VertexID\n",
                        "#define texture2D(P1, P2) texture(P1, P2)\n",
                        "#define texture2DMipBias(P1, P2, P3) texture(P1, P2, P3)\n",
                        "#define textureCube(P1, P2) texture(P1, P2)\n", "#define texture3D(P1, P2) texture(P1, P2)\n",
                        "#define texture2DLodEXT(P1, P2, P3) textureLod(P1, P2, P3)\n",
                        "#define textureCubeLodEXT(P1, P2, P3) textureLod(P1, P2, P3)\n",
                        "#define shadow2DEXT(P1, P2) texture(P1, P2)\n", "#define u8texture2d lowp usampler2D\n",
                        "#define u16texture2d mediump usampler2D\n", "#define u32texture2d highp usampler2D\n",
                        "#define u8sampler2D lowp usampler2D\n", "#define u16sampler2D mediump usampler2D\n",
                        "#define u32sampler2D highp usampler2D\n", "#define sampler2DLow lowp sampler2D\n",
                        "#define sampler2DHigh highp sampler2D\n", "#define sampler2DArrayLow lowp sampler2DArray\n",
                        "#define sampler2DArrayHigh highp sampler2DArray\n", "#define samplerCube lowp samplerCube\n",
                        "#define sampler2DShadow lowp sampler2DShadow\n"});
    }
    appendAll(out, {"#define lowfloat4 lowp vec4\n", "#define half4 mediump vec4\n", "#define half3 mediump vec3\n",
                    "#define half2 mediump vec2\n", "#define half mediump float\n", "#define int4 ivec4\n",
                    "#define int3 ivec3\n", "#define int2 ivec2\n", "#define uint4 uvec4\n", "#define uint3 uvec3\n",
                    "#define uint2 uvec2\n", "#define uchar4 lowp uvec4\n", "#define uchar3 lowp uvec3\n",
                    "#define uchar2 lowp uvec2\n", "#define _int4 uint4\n", "#define _int3 uint3\n",
                    "#define _int2 uint2\n", "#define _int uint\n", "#define _char4 uchar4\n", "#define _char3 uchar3\n",
                    "#define _char2 uchar2\n", "#define _alf4 vec4\n", "#define _alf3 vec3\n", "#define _alf2 vec2\n",
                    "#define _alf float\n", "#define float4 vec4\n", "#define float3 vec3\n", "#define float2 vec2\n",
                    "#define float4x4 mat4\n", "#define float3x3 mat3\n", "#define half4x4 mediump mat4\n",
                    "#define half3x3 mediump mat3\n"});
    appendAll(out, {"#define TEXTURE2DGET_BY_UINT(tex, uvInt) texelFetch(tex, uvInt, 0)\n",
                    "#define TEXTURE2DGET(tex, uv) texture2D(tex, uv)\n",
                    "#define TEXTURE2DMIPBIASGET(tex, uv, bias) texture2DMipBias(tex, uv, bias)\n",
                    "#define TEXTURE2DSHADOWGET(tex, uv) shadow2DEXT(tex, uv)\n",
                    "#define TEXTURE2DGETLOD(tex, uv, level) texture2DLodEXT(tex, uv, level)\n",
                    "#define TEXTURE3DGET(tex, uvw) texture3D(tex, uvw)\n",
                    "#define TEXTURECUBEGETLOD(tex, uvw, level) textureCubeLodEXT(tex, uvw, level)\n",
                    "#define TEXTURECUBEGET(tex, uvw) textureCube(tex, uvw)\n",
                    "#define TEXTUREDEPTHGET(tex, uv) texture2D(tex, uv).r\n",
                    "#define TEXTUREDEPTH3DGET(tex, uvw) texture2D(tex, uvw).r\n"});
    if (glslVersion < 300) {
        appendAll(out, {"#undef uchar4\n", "#define uchar4 highp float4\n", "#undef uchar3\n",
                        "#define uchar3 highp float3\n", "#undef uchar2\n", "#define uchar2 highp float2\n",
                        "#undef uint\n", "#define uint int\n"});
    }
}

void appendStructs(std::string& out, const ShaderParseResults& parsed) {
    for (const auto& [name, s] : parsed.parsedStructs) {
        if (name == "VertexIn" || name == "FragmentOut" || name == "Interpolated") continue;
        if (uniformBlockIndex(name) != 9) continue;
        out += "struct " + name + " { \n";
        for (const ShaderField& m : s.members) {
            out += '\t' + m.type + ' ' + m.name;
            appendArraySuffix(out, m.arraySize, true);
            out += ";\n";
        }
        out += "};\n\n";
    }
}

void appendVaryings(std::string& out, const ShaderParseResults& parsed) {
    const ShaderStruct* interpolated = parsed.findStruct("Interpolated");
    if (!interpolated) return;
    for (const ShaderField& m : interpolated->members) {
        if (m.name == "fragPosition") continue;
        out += "varying " + m.type + ' ' + m.name + ";\n";
    }
}

// The sampler type written for a dialect texture type; "" for one without.
const char* samplerTypeFor(std::string_view type) {
    if (type == "texture2d") return "sampler2DLow ";
    if (type == "textureCube") return "samplerCube ";
    if (type == "textureDepth") return "sampler2DHigh ";
    if (type == "textureShadow") return "sampler2DShadow ";
    if (type == "texture2dArray") return "sampler2DArrayLow ";
    if (type == "textureDepthArray") return "sampler2DArrayHigh ";
    return "";
}

void appendUniformParameters(std::string& out, const ShaderParseResults& parsed, const ShaderFunction& f,
                             const GlslSourceOptions& o) {
    for (size_t i = 0; i < f.parameters.size(); ++i) {
        const ShaderField& p = f.parameters[i];
        if (p.colorIndex != -1 || p.type == "Interpolated" || p.type == "VertexIn") continue;
        if (p.type.rfind("texture", 0) == 0) {
            out += "uniform ";
            out += samplerTypeFor(p.type);
            out += p.name + ";\n";
            continue;
        }
        if (p.blockKind != 9) {
            const ShaderStruct* block = parsed.findStruct(p.type);
            if (o.apiVersion >= 30) {
                out += "layout(std140) uniform " + p.type + " {\n";
                if (block) {
                    for (const ShaderField& m : block->members) {
                        out += '\t' + m.type + ' ' + m.name;
                        appendArraySuffix(out, m.arraySize, false);
                        out += ";\n";
                    }
                }
                out += "} " + p.name;
                appendArraySuffix(out, f.arrayLength(i), false);
                out += ";\n";
            } else if (block) {
                // An array of blocks cannot be emulated by plain uniforms: its
                // members are written once and the body's indexing fails to
                // compile, which the fallback answers (a shader file must not
                // stop the program).
                for (const ShaderField& m : block->members) {
                    out += "uniform " + m.type + ' ' + m.name;
                    appendArraySuffix(out, m.arraySize, false);
                    out += ";\n";
                }
            }
            continue;
        }
        out += "uniform " + p.type + ' ' + p.name;
        appendArraySuffix(out, f.arrayLength(i), false);
        out += ";\n";
    }
}

void appendVertexEntry(std::string& out, const ShaderParseResults& parsed, const ShaderFunction& f,
                       const GlslSourceOptions& o) {
    out += "#ifdef VERTEX_SHADER\n";
    const ShaderStruct* vertexIn = parsed.findStruct("VertexIn");
    bool matrixInput = false;
    if (vertexIn) {
        for (const ShaderField& m : vertexIn->members) {
            out += "in " + m.type + ' ' + m.name + ";\n";
            if (m.type == "float4x4") matrixInput = true;
        }
    }
    appendUniformParameters(out, parsed, f, o);
    out += "void main() {\n\n";
    out += "float4 fragPosition; \n";
    out += f.body;
    if (o.multipleViewports && highBit(o.key, 17)) {
        out += matrixInput ? "\ngl_ViewportIndex = instanceId % 4;\n" : "\ngl_ViewportIndex = instanceId;\n";
    }
    out += "\ngl_Position = fragPosition;\n";
    out += "\n\n}\n\n#endif\n\n\n\n";
}

void appendFragmentEntry(std::string& out, const ShaderParseResults& parsed, const ShaderFunction& f,
                         const GlslSourceOptions& o) {
    out += "#ifdef FRAGMENT_SHADER\n";
    out += "#define fragPosition gl_FragCoord\n";
    struct Output {
        const ShaderField* field = nullptr;
        bool read = false;
    };
    Output outputs[4];
    for (const ShaderField& p : f.parameters) {
        if (p.colorIndex >= 0 && p.colorIndex < 4) {
            outputs[p.colorIndex].field = &p;
            outputs[p.colorIndex].read = true;
        }
    }
    if (const ShaderStruct* fragmentOut = parsed.findStruct("FragmentOut")) {
        for (const ShaderField& m : fragmentOut->members) {
            if (m.colorIndex >= 0 && m.colorIndex < 4) outputs[m.colorIndex].field = &m;
        }
    }
    if (o.glslVersion >= 300) {
        for (int i = 0; i < 4; ++i) {
            const ShaderField* field = outputs[i].field;
            if (!field || field->name.empty()) continue;
            out += "layout(location = " + std::to_string(i) + ") " + (outputs[i].read ? "inout" : "out") + ' ' +
                   field->type + ' ' + field->name + ";\n";
        }
    }
    appendUniformParameters(out, parsed, f, o);
    out += "void main() {\n\n";
    if (o.glslVersion < 300) out += "lowp vec4 colorData;\n";
    out += f.body;
    if (o.glslVersion < 300) out += "\ngl_FragColor = colorData;\n";
    out += "\n\n}\n\n#endif\n\n\n\n";
}

void appendFunction(std::string& out, const std::string& name, const ShaderFunction& f) {
    out += f.returnType + ' ' + name + '(';
    for (size_t i = 0; i < f.parameters.size(); ++i) {
        if (i) out += ',';
        out += f.parameters[i].type + ' ' + f.parameters[i].name;
    }
    out += ") {\n\n" + f.body + "\n\n}\n\n";
}

template <size_t N>
bool startsWith(const char* p, size_t left, const char (&pattern)[N]) {
    return left >= N - 1 && std::memcmp(p, pattern, N - 1) == 0;
}

size_t blank(char* p, size_t length) {
    std::memset(p, ' ', length);
    return length;
}

// A constructor cast: the name's `length` bytes, then a digit 2 to 4 and
// "(", or where `scalar` "(" alone. Its first byte becomes '_'; the length
// matched, 0 for none.
size_t castAt(char* p, size_t left, size_t length, bool scalar) {
    size_t matched = 0;
    if (scalar && left > length && p[length] == '(') matched = length + 1;
    else if (left > length + 1 && p[length] >= '2' && p[length] <= '4' && p[length + 1] == '(') matched = length + 2;
    if (matched) *p = '_';
    return matched;
}

// The rewrite at p, chosen by its first byte (the patterns sharing one
// differ before their ends, so at most one matches); the length matched, 0
// for none.
size_t rewriteAt(char* p, size_t left, bool blocks) {
    switch (*p) {
        case 'f': return startsWith(p, left, "fout.") ? blank(p, 5) : 0;
        case 'i': return startsWith(p, left, "interpolated.") ? blank(p, 13) : 0;
        case 'v': return startsWith(p, left, "vin.") ? blank(p, 4) : 0;
        case 'h': return startsWith(p, left, "half") ? castAt(p, left, 4, true) : 0;
        case 'u':
            if (startsWith(p, left, "uint")) return castAt(p, left, 4, true);
            if (startsWith(p, left, "uchar")) return castAt(p, left, 5, false);
            if (!blocks || !startsWith(p, left, "uni")) return 0;
            if (startsWith(p, left, "uniTransform.")) return blank(p, 13);
            if (startsWith(p, left, "uniGlobal.")) return blank(p, 10);
            if (startsWith(p, left, "uniBones.")) return blank(p, 9);
            if (startsWith(p, left, "uniSsao.")) return blank(p, 8);
            return 0;
        default: return 0;
    }
}

// The bytes a rewrite can start with, and the terminating zero.
constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> stops{};
    for (unsigned char c : {'f', 'i', 'v', 'h', 'u', '\0'}) stops[c] = true;
    return stops;
}();

}  // namespace

int chooseGlslVersion(std::string_view name, const ShaderStateKey& key, int apiVersion) {
    if (apiVersion >= 30) return 300;
    if (lowBit(key, 59) && (contains(name, "PerPixelMultipleLights") || contains(name, "FL_PBR") ||
                            contains(name, "FL_Main")))
        return 300;
    if (contains(name, "Deferred") || contains(name, "DL_")) return 300;
    if (name == "ShadowVolume" && lowBit(key, 14)) return 300;
    return 200;
}

GlslSourceOptions currentGlslOptions(std::string_view name, const ShaderStateKey& key, int glslVersion) {
    GlslSourceOptions o;
    o.name = name;
    o.key = key;
    o.glslVersion = glslVersion;
    o.apiVersion = graphicsApiVersion();
    if (const KdGraphicsDriver* driver = graphicsDriver()) {
        o.multipleViewports = driver->flags[0] && driver->hasMultipleViewports;
        o.shadowSamplers = driver->hasShadowSamplers;
    }
    o.textureLod = graphicsCapabilities.hasShaderTextureLod;
    return o;
}

void appendGlslSource(std::string& out, const ShaderParseResults& parsed, const GlslSourceOptions& o) {
    const size_t start = out.size();
    appendVersionLines(out, o);
    appendMacros(out, o.glslVersion);
    out += "\n\n";
    out += parsed.globalText;
    out += "\n\n";
    appendStructs(out, parsed);
    appendVaryings(out, parsed);
    for (const auto& [name, f] : parsed.parsedFunctions) {
        if (name == "vertexFunction") appendVertexEntry(out, parsed, f, o);
        else if (name == "fragmentFunction") appendFragmentEntry(out, parsed, f, o);
        else appendFunction(out, name, f);
    }
    stripDialectPrefixes(out.data() + start, out.data() + out.size(), o.glslVersion);
}

void stripDialectPrefixes(char* begin, char* end, int glslVersion) {
    const bool blocks = glslVersion < 300;
    char* p = begin;
    while (p < end) {
        while (p < end && !kStops[uint8_t(*p)]) ++p;
        if (p == end || *p == 0) return;
        const size_t matched = rewriteAt(p, size_t(end - p), blocks);
        p += matched ? matched : 1;
    }
}

}  // namespace keld
