#include "engine/graphics/metal/shader/MslSource.h"

#include <charconv>
#include <string_view>

#include "engine/graphics/metal/shader/MetalTextureSlots.h"

namespace keld {

namespace {

using namespace std::string_view_literals;

// The prelude. Two macros differ from a literal mapping: atan keeps its
// quadrant through atan2, and the bias macro's parameter is not named like
// Metal's bias(), which the preprocessor would replace too.
constexpr std::string_view kPrelude =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n\n"
    "#define METAL 1\n"
    "#define CAT(x, y) CAT_I(x, y)\n"
    "#define CAT_I(x, y) x ## y\n"
    "#define lowfloat4 half4\n"
    "#define bitfieldExtract(a, o, n) extract_bits(a, o, n)\n"
    "#define gl_VertexID vertexId\n"
    "#define TEXTURE2DGET_BY_UINT(tex, uvInt) tex.read(uint2(uvInt), 0)\n"
    "#define TEXTURE2DGET(tex, uv) tex.sample(CAT(tex, Sampler), uv)\n"
    "#define TEXTURE2DMIPBIASGET(tex, uv, b) tex.sample(CAT(tex, Sampler), uv, bias(b))\n"
    "#define TEXTURE2DSHADOWGET(tex, uv) tex.sample_compare(CAT(tex, Sampler), uv.xy, uv.z)\n"
    "#define TEXTURE2DGETLOD(tex, uv, lev) tex.sample(CAT(tex, Sampler), uv, level(lev))\n"
    "#define TEXTURECUBEGET(tex, uvw) tex.sample(CAT(tex, Sampler), uvw)\n"
    "#define TEXTURECUBEGETLOD(tex, uvw, lev) tex.sample(CAT(tex, Sampler), uvw, level(lev))\n"
    "#define TEXTUREDEPTHGET(tex, uv) tex.sample(CAT(tex, Sampler), uv)\n"
    "#define discard discard_fragment()\n"
    "#define atan(y, x) atan2(y, x)\n"
    "\n";

constexpr std::string_view kFragmentOut = "FragmentOut";
constexpr std::string_view kInterpolated = "Interpolated";
constexpr std::string_view kVertexIn = "VertexIn";
constexpr std::string_view kVertexFunction = "vertexFunction";
constexpr std::string_view kFragmentFunction = "fragmentFunction";
constexpr std::string_view kMatrix = "float4x4";

// What the text is written with: the output, the options and what the
// structures decided for the functions.
struct Writer {
    std::string& out;
    const ShaderParseResults& parsed;
    const MslSourceOptions& options;
    bool instanceMatrix = false;

    void put(std::string_view text) { out.append(text); }
    void put(char c) { out.push_back(c); }
    void number(long value) {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        out.append(digits, size_t(end - digits));
    }
    // ", raster_order_group(g)" for colour index C.
    void group(int32_t colorIndex) {
        put(", raster_order_group("sv);
        put(colorIndex > 2 ? '1' : '0');
        put(')');
    }

    void structure(std::string_view name, const ShaderStruct* s);
    void function(std::string_view name, const ShaderFunction& f);
    void parameter(const ShaderField& p, bool entry, int& textures, int& loose);
};

void Writer::structure(std::string_view name, const ShaderStruct* s) {
    put("struct "sv);
    put(name);
    put(" { \n"sv);
    const bool interpolated = name == kInterpolated;
    const bool vertexIn = name == kVertexIn;
    const bool fragmentOut = name == kFragmentOut;
    const size_t count = s ? s->members.size() : 0;
    int matrices = 0;
    for (size_t i = 0; i < count; ++i) {
        const ShaderField& m = s->members[i];
        put('\t');
        if (interpolated && m.name == "fragPosition") {
            put(m.type);
            put(' ');
            put(m.name);
            put(" [[position]];\n"sv);
        } else if (vertexIn) {
            const long a = long(i) + 3L * matrices;
            if (m.type == kMatrix) {
                for (int k = 0; k < 4; ++k) {
                    if (k) put('\t');
                    put("float4 "sv);
                    put(m.name);
                    put('_');
                    number(k);
                    put(" [[attribute("sv);
                    number(a + k);
                    put(")]];\n"sv);
                }
                ++matrices;
                instanceMatrix = true;
            } else {
                put(m.type);
                put(' ');
                put(m.name);
                put(" [[attribute("sv);
                number(a);
                put(")]];\n"sv);
            }
        } else if (fragmentOut) {
            put(m.type);
            put(' ');
            put(m.name);
            put(" [[color("sv);
            number(m.colorIndex);
            put(')');
            if (options.rasterOrderGroups) {
                if (count >= 3) group(m.colorIndex);
                else if (m.colorIndex == 3) put(", raster_order_group(1)"sv);
            }
            put("]];\n"sv);
        } else {
            put(m.type);
            put(' ');
            put(m.name);
            if (m.arraySize >= 1) {
                put(" ["sv);
                number(m.arraySize);
                put(']');
            }
            put(";\n"sv);
        }
    }
    if (interpolated && options.cascadeViewports) put("\tuint viewport [[viewport_array_index]];\n"sv);
    put("};\n\n"sv);
}

// One texture parameter: the texture, then its sampler, each with its
// binding index where that is not negative.
void texture(Writer& w, const ShaderField& p, int textureIndex, int samplerIndex) {
    struct Row {
        std::string_view type;
        std::string_view written;  // empty: a sampler alone
        bool sampled;
    };
    static constexpr Row kRows[] = {
        {"texture2d", "texture2d<half> ", true},
        {"textureCube", "texturecube<half> ", true},
        {"textureDepth", "depth2d<float> ", true},
        {"textureShadow", "depth2d<float> ", true},
        {"u8texture2d", "texture2d<uchar, access::read> ", false},
        {"u16texture2d", "texture2d<ushort, access::read> ", false},
        {"u32texture2d", "texture2d<uint, access::read> ", false},
    };
    const Row* row = nullptr;
    for (const Row& r : kRows) {
        if (p.type == r.type) row = &r;
    }
    const auto binding = [&](std::string_view attribute, int index) {
        if (index < 0) return;
        w.put(attribute);
        w.number(index);
        w.put(")]]"sv);
    };
    if (row) {
        w.put('\t');
        w.put(row->written);
        w.put(p.name);
        binding(" [[texture("sv, textureIndex);
        if (!row->sampled) return;
        w.put(", \n"sv);
    }
    w.put("\tsampler "sv);
    w.put(p.name);
    w.put("Sampler"sv);
    binding(" [[sampler("sv, samplerIndex);
}

void Writer::parameter(const ShaderField& p, bool entry, int& textures, int& loose) {
    if (p.type.find("texture") != std::string::npos) {
        // Entry functions bind every texture uniform at its registration
        // index; the keyframe texture keeps 15 wherever it stands.
        const std::string_view name = std::string_view(p.name).substr(0, p.name.find('['));
        const bool keyframe = name == "texturePositionKeyframeData";
        int index = -1;
        if (entry && (keyframe || metalTextureSlot(name) >= 0)) {
            index = keyframe ? kMetalKeyframeTextureIndex : textures;
            ++textures;
        }
        // Helper functions keep the one index Metal's own numbering needs.
        texture(*this, p, keyframe ? kMetalKeyframeTextureIndex : index, index);
        return;
    }
    if (parsed.findStruct(p.type)) {
        if (p.type == kInterpolated || p.type == kVertexIn) {
            put('\t');
            put(p.type);
            put(' ');
            put(p.name);
            put(" [[ stage_in ]]"sv);
        } else {
            put("\tconst device "sv);
            put(p.type);
            put(" &"sv);
            put(p.name);
            put(" [[buffer("sv);
            number(p.blockKind);
            put(")]]"sv);
        }
        return;
    }
    if (p.arraySize == 0 && p.colorIndex != -1) {
        put("\tconst "sv);
        put(p.type);
        put(' ');
        put(p.name);
        put(" [[color("sv);
        number(p.colorIndex);
        put(')');
        if (options.rasterOrderGroups) group(p.colorIndex);
        put("]]"sv);
        return;
    }
    if (p.arraySize == 0 && !entry) {
        put('\t');
        put(p.type);
        put(' ');
        put(p.name);
        return;
    }
    put("\tconst device "sv);
    put(p.type);
    put(p.arraySize == 0 ? " &"sv : " *"sv);
    put(p.name);
    put(" [[buffer("sv);
    number(9L + loose++);
    put(")]]"sv);
}

void Writer::function(std::string_view name, const ShaderFunction& f) {
    const bool vertex = name == kVertexFunction;
    const bool fragment = name == kFragmentFunction;
    if (fragment) put("fragment "sv);
    if (vertex) put("vertex "sv);
    put(f.returnType);
    put(' ');
    put(name);
    put("(\n"sv);
    if (vertex) {
        if (options.cascadeViewports) put("\tconst uint instanceId [[ instance_id ]],\n"sv);
        put("\tconst uint vertexId [[ vertex_id ]],\n"sv);
    }
    int textures = 0, loose = 0;
    for (size_t i = 0; i < f.parameters.size(); ++i) {
        if (i) put(",\n"sv);
        parameter(f.parameters[i], vertex || fragment, textures, loose);
    }
    put(") {\n\n"sv);
    const bool returnsOut = f.returnType == kFragmentOut;
    const bool returnsInterpolated = f.returnType == kInterpolated;
    if (returnsOut) put("\tFragmentOut fout;\n\n"sv);
    if (returnsInterpolated) {
        put("\tInterpolated interpolated;\n\n"sv);
        if (options.cascadeViewports) {
            put(instanceMatrix ? "\tinterpolated.viewport = instanceId % 4;\n\n"sv
                               : "\tinterpolated.viewport = instanceId;\n\n"sv);
        }
    }
    if (vertex && instanceMatrix) {
        put("\tfloat4x4 instanceTransform = float4x4(vin.instanceTransform_0, vin.instanceTransform_1, "
            "vin.instanceTransform_2, vin.instanceTransform_3);\n\n"sv);
    }
    put(f.body);
    put("\n\n"sv);
    if (returnsOut) put("\treturn fout;\n"sv);
    if (returnsInterpolated) put("\treturn interpolated;\n"sv);
    put("}\n\n"sv);
}

// An upper bound of the text's length, so the output grows once.
size_t estimate(const ShaderParseResults& parsed) {
    // The longest fixed piece of a member or parameter line, with room for
    // its numbers; a matrix member takes four lines.
    constexpr size_t kLine = 4 * 64;
    size_t n = kPrelude.size() + parsed.globalText.size() + 1 + 256;
    for (const auto& [name, s] : parsed.parsedStructs) {
        n += name.size() + 16;
        for (const ShaderField& m : s.members) n += 4 * (m.type.size() + m.name.size()) + kLine;
    }
    for (const auto& [name, f] : parsed.parsedFunctions) {
        n += name.size() + f.returnType.size() + f.body.size() + 512;
        for (const ShaderField& p : f.parameters) n += p.type.size() + 2 * p.name.size() + kLine;
    }
    return n;
}

}  // namespace

void appendMslSource(std::string& out, const ShaderParseResults& parsed, const MslSourceOptions& options) {
    out.reserve(out.size() + estimate(parsed));
    Writer w{out, parsed, options};
    w.put(kPrelude);
    w.put(parsed.globalText);
    w.put('\n');
    bool fragmentOutWritten = false;
    for (const auto& [name, s] : parsed.parsedStructs) {
        if (!fragmentOutWritten && std::string_view(name) >= kFragmentOut) {
            if (name != kFragmentOut) w.structure(kFragmentOut, nullptr);
            fragmentOutWritten = true;
        }
        w.structure(name, &s);
    }
    if (!fragmentOutWritten) w.structure(kFragmentOut, nullptr);
    for (const auto& [name, f] : parsed.parsedFunctions) w.function(name, f);
}

}  // namespace keld
