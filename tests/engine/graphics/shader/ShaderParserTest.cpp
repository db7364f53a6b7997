// The parser: structures, functions, colour outputs, array sizes, body text
// and global text, from preprocessed tokens.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShaderTestSupport.h"
#include "engine/graphics/shader/source/ShaderParser.h"

namespace keld {
namespace {

ShaderParseResults parse(const ShaderChunks& chunks) {
    ShaderPreprocessor pre;
    ShaderParseResults results;
    ShaderSourceParser parser(pre, results);
    parser.parse(chunks);
    EXPECT_EQ(pre.sourceChunks, nullptr);  // the chunk list is dropped
    return results;
}

ShaderParseResults parse(std::string_view source) { return parse(ShaderChunks{source}); }

using test::keys;

std::string fieldsOf(const std::vector<ShaderField>& fields) {
    std::string out;
    for (const ShaderField& f : fields) {
        out += f.type + " " + f.name + " c" + std::to_string(f.colorIndex) + " a" + std::to_string(f.arraySize) +
               " b" + std::to_string(f.blockKind) + ";";
    }
    return out;
}

TEST(ShaderParser, StructuresAndFunctionsComeOutInNameOrder) {
    const auto parsed = parse(
        "struct Zeta { float a; };\n"
        "float4 vertexFunction(VertexIn vin) { return vin.position; }\n"
        "struct Alpha { float b; };\n"
        "float funcB(float x) { return x; }\n"
        "FragmentOut fragmentFunction(Interpolated interpolated) { }\n"
        "float funcA(float y) { return y; }\n"
        "float4 notAFunction(float z) { return z; }\n"
        "float func(float w) { return w; }\n");
    EXPECT_EQ(keys(parsed.parsedStructs), (std::vector<std::string>{"Alpha", "Zeta"}));
    EXPECT_EQ(keys(parsed.parsedFunctions),
              (std::vector<std::string>{"fragmentFunction", "func", "funcA", "funcB", "vertexFunction"}));
    EXPECT_EQ(parsed.parsedFunctions.at("vertexFunction").returnType, "float4");
    EXPECT_EQ(parsed.parsedFunctions.at("vertexFunction").body, " return vin.position;");
}

TEST(ShaderParser, StructureMembersTheirArraysAndColourOutputs) {
    const auto parsed = parse(
        "#define T float4\n"
        "struct S {};\n"
        "struct FragmentOut {\n"
        "    T c [[color1]];\n"
        "    float4 lights[4];\n"
        "    uint4 id [[color0]];\n"
        "    float4 odd [[target]];\n"
        "    Global g;\n"
        "};\n");
    EXPECT_EQ(parsed.findStruct("S"), nullptr);  // no members, no entry
    ASSERT_NE(parsed.findStruct("FragmentOut"), nullptr);
    EXPECT_EQ(fieldsOf(parsed.findStruct("FragmentOut")->members),
              "float4 c c1 a0 b9;float4 lights c-1 a4 b9;uint4 id c0 a0 b9;float4 odd c-1 a0 b9;Global g c-1 a0 b9;");
    // Output types as written, before the macro is replaced.
    EXPECT_EQ(parsed.fragmentOutputTypes, (std::array<std::string, 4>{"uint4", "T", "", ""}));
}

TEST(ShaderParser, DefinitionsOfOneNameShareAnEntry) {
    const auto parsed = parse(
        "const float4 funcA(float4 a) { return a; }\n"
        "half4 funcA(float b, float c) { return b; }\n");
    ASSERT_EQ(parsed.parsedFunctions.size(), 1u);
    const ShaderFunction& f = parsed.parsedFunctions.at("funcA");
    EXPECT_EQ(f.returnType, "half4");
    EXPECT_EQ(fieldsOf(f.parameters), "float4 a c-1 a0 b9;float b c-1 a0 b9;float c c-1 a0 b9;");
    EXPECT_EQ(f.body, " return a; return b;");
    EXPECT_EQ(parse("const float4 funcA(float4 a) { return a; }").parsedFunctions.at("funcA").returnType, "float4");
}

TEST(ShaderParser, ParametersArraysBlocksAndAttachmentReads) {
    const auto parsed = parse(
        "#define N 8\n"
        "#define BIG 99999999999\n"
        "FragmentOut fragmentFunction(Interpolated interpolated, Global uniGlobal, Light uniLights[2],\n"
        "        float4 v[N], float4 w[M], float4 x[BIG], float4 fb [[color2]], float4 junk [[color1 raster]],\n"
        "        float4 other [[ignored]], texture2d textureDiffuse, Bones uniBones) {\n"
        "    return fout;\n"
        "}\n");
    const ShaderFunction& f = parsed.parsedFunctions.at("fragmentFunction");
    EXPECT_EQ(fieldsOf(f.parameters),
              "Interpolated interpolated c-1 a0 b9;Global uniGlobal c-1 a0 b0;Light uniLights c-1 a2 b4;"
              "float4 v c-1 a8 b9;float4 w c-1 a0 b9;float4 x c-1 a2147483647 b9;float4 fb c2 a0 b9;"
              "float4 junk c1 a0 b9;float4 other c-1 a0 b9;texture2d textureDiffuse c-1 a0 b9;"
              "Bones uniBones c-1 a0 b3;");
    EXPECT_EQ(f.arrayLength(3), 8);
    EXPECT_EQ(f.arrayLength(99), 0);
    EXPECT_EQ(f.body, "\n    return fout;");
    EXPECT_EQ(parsed.fragmentOutputTypes[2], "float4");
}

TEST(ShaderParser, FunctionsWithoutParametersKeepTheirBody) {
    const auto parsed = parse("float funcPi() { return 3.14; }\nfloat funcE() {}\n");
    EXPECT_TRUE(parsed.parsedFunctions.at("funcPi").parameters.empty());
    EXPECT_EQ(parsed.parsedFunctions.at("funcPi").body, " return 3.14;");
    EXPECT_TRUE(parsed.parsedFunctions.at("funcE").body.empty());
}

TEST(ShaderParser, BodiesReplaceMacrosOnceAndKeepDefinitionsOnTheirOwnLine) {
    const auto parsed = parse(
        "#define SCALE K * 2\n"
        "#define K 3\n"
        "#define TWICE(x) ((x) * 2)\n"
        "float funcA(float a) {\n"
        "    if (a > 0.0) { a = a * SCALE; }\n"
        "#define LOCAL(y) (y + 1)\n"
        "    return TWICE(LOCAL(a)); // done\n"
        "    float4x4 m = vin.instanceTransform; float4 p = vin.position; instanceTransform;\n"
        "}\n"
        "float funcB(float b) {vin.instanceTransform; }\n");
    EXPECT_EQ(parsed.globalText, "#define TWICE(x) ((x) * 2)\n");
    EXPECT_EQ(parsed.parsedFunctions.at("funcA").body,
              "\n    if (a > 0.0) { a = a * K * 2; }"
              "\n#define LOCAL(y) (y + 1)\n"
              "    return TWICE(LOCAL(a));"
              "\n    float4x4 m =     instanceTransform; float4 p = vin.position; instanceTransform;");
    // Four characters of body are too few to rewrite.
    EXPECT_EQ(parsed.parsedFunctions.at("funcB").body, "vin.instanceTransform;");
}

TEST(ShaderParser, TheEndOfInputEndsAnyConstruct) {
    const struct {
        const char* source;
        size_t structs;
        size_t functions;
    } cases[] = {
        {"struct", 0, 0},
        {"struct S {", 0, 0},
        {"struct S { float4 a", 1, 0},
        {"struct S { float4 a [", 1, 0},
        {"struct S { float4 a [[color0", 1, 0},
        {"float funcA", 0, 1},
        {"float funcA(float a", 0, 1},
        {"float funcA(float a[", 0, 1},
        {"float funcA(float a [[color0", 0, 1},
        {"float funcA(float a [[color0 x y", 0, 1},
        {"float funcA(float a) { if (a) { return a;", 0, 1},
        {"}}}} ;;; struct S { float a; }; }", 1, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.source);
        EXPECT_EQ(parsed.parsedStructs.size(), c.structs) << c.source;
        EXPECT_EQ(parsed.parsedFunctions.size(), c.functions) << c.source;
    }
    const auto open = parse("float funcA(float a) {\n    return a;");
    EXPECT_EQ(open.parsedFunctions.at("funcA").body, "\n    return a;");
}

TEST(ShaderParser, ColourFormatsFollowTheFragmentOutputs) {
    const auto outputs = [](int count, const char* firstType) {
        std::string source = "struct FragmentOut {\n";
        for (int i = 0; i < count; ++i)
            source += std::string(i == 0 ? firstType : "float4") + " c" + std::to_string(i) + " [[color" +
                      std::to_string(i % 4) + "]];\n";
        return source + "};\n";
    };
    const auto none = parse("");
    const auto one = parse(outputs(1, "float4"));
    const auto two = parse(outputs(2, "float4"));
    const auto four = parse(outputs(4, "float4"));
    const auto five = parse(outputs(5, "float4"));
    const auto unsignedOut = parse(outputs(1, "uint4"));
    const auto reads = parse("FragmentOut fragmentFunction(float4 fb [[color0]]) {}");
    const struct {
        const char* name;
        const ShaderParseResults& parsed;
        std::vector<int> supported;  // of classes 0-15
    } cases[] = {
        {"none", none, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"one", one, {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15}},
        {"two", two, {6, 8, 10, 11, 12, 13, 14, 15}},
        {"four", four, {6, 8, 12, 13, 14, 15}},
        {"five", five, {12, 13, 14, 15}},
        {"uint4", unsignedOut, {7, 9}},
        {"reads", reads, {6, 8}},
    };
    for (const auto& c : cases) {
        std::vector<int> supported;
        for (int formatClass = 0; formatClass < 16; ++formatClass) {
            if (c.parsed.supportsColorFormat(formatClass)) supported.push_back(formatClass);
        }
        EXPECT_EQ(supported, c.supported) << c.name;
    }
    // Asking never adds entries.
    EXPECT_TRUE(none.parsedStructs.empty());
    EXPECT_TRUE(none.parsedFunctions.empty());
}

}  // namespace
}  // namespace keld
