// The function table is filled by name through the platform's loader; the
// functions a version's core must have are reported when missing.

#include "engine/graphics/gl/GlFunctions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace keld {
namespace {

std::vector<std::string>& asked() {
    static std::vector<std::string> names;
    return names;
}

void GL_APIENTRY fakeActiveTexture(GLenum) {}

// Knows only glActiveTexture and every function of OpenGL ES 3.0 whose name
// starts with "glGen" or "glBind".
void* fakeLoader(const char* name) {
    asked().emplace_back(name);
    if (std::strcmp(name, "glActiveTexture") == 0 || std::strncmp(name, "glGen", 5) == 0 ||
        std::strncmp(name, "glBind", 6) == 0)
        return reinterpret_cast<void*>(&fakeActiveTexture);
    return nullptr;
}

TEST(GlFunctionsTest, LoadsEveryEntryByItsName) {
    asked().clear();
    GlFunctions table;
    loadGlFunctions(&fakeLoader, table);
    ASSERT_EQ(asked().size(), std::size_t(kGlFunctionCount));
    for (int i = 0; i < kGlFunctionCount; ++i) EXPECT_EQ(asked()[i], glFunctionInfo(GlFunctionId(i)).name);
    EXPECT_EQ(reinterpret_cast<void*>(table.glActiveTexture), reinterpret_cast<void*>(&fakeActiveTexture));
    EXPECT_NE(table.glBindVertexArrayOES, nullptr);
    EXPECT_EQ(table.glDrawArrays, nullptr);
}

TEST(GlFunctionsTest, ReportsMissingCoreFunctionsOfAVersion) {
    GlFunctions table;
    loadGlFunctions(&fakeLoader, table);
    const std::vector<std::string> es2 = missingGlFunctions(table, 20);
    const std::vector<std::string> es3 = missingGlFunctions(table, 30);
    EXPECT_THAT(es2, ::testing::Contains("glDrawArrays"));
    EXPECT_THAT(es2, ::testing::Not(::testing::Contains("glMapBufferRange")));  // ES 3 core
    EXPECT_THAT(es3, ::testing::Contains("glMapBufferRange"));
    for (const std::string& name : es3) EXPECT_EQ(name.find("OES"), std::string::npos) << "extensions are optional";
    EXPECT_THAT(es3, ::testing::Not(::testing::Contains("glBindVertexArray")));
    EXPECT_TRUE(missingGlFunctions(GlFunctions{}, 20).size() < std::size_t(kGlFunctionCount));
}

}  // namespace
}  // namespace keld
