// The headless context on Mesa: what a probe of the device sees, the hook
// that hides extensions from it, and GL errors reaching the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/gl/GlErrorReport.h"
#include "support/GlTestSupport.h"

namespace keld::linux_platform {
namespace {

std::string text(const GLubyte* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

std::vector<std::string> indexedExtensions() {
    GLint count = 0;
    gl().glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    std::vector<std::string> names;
    for (GLint i = 0; i < count; ++i) names.push_back(text(gl().glGetStringi(GL_EXTENSIONS, GLuint(i))));
    return names;
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

TEST(HeadlessEglContextTest, OpenGlEs3OnSoftwareWithDepthAndStencil) {
    HeadlessEglContext* context = test::glTestContext();
    if (!context) GTEST_SKIP() << test::contextFailure();
    EXPECT_GE(context->version(), 30);
    EXPECT_NE(text(gl().glGetString(GL_RENDERER)).find("llvmpipe"), std::string::npos)
        << text(gl().glGetString(GL_RENDERER));
    GLint depth = 0, stencil = 0;
    gl().glGetIntegerv(GL_DEPTH_BITS, &depth);
    gl().glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);
    EXPECT_TRUE(HeadlessEglContext::failure().empty());
    EXPECT_EQ(HeadlessEglContext::get(), context);  // kept for the process
}

TEST(HeadlessEglContextTest, HiddenExtensionsLeaveEveryExtensionQuery) {
    HeadlessEglContext* context = test::glTestContext();
    if (!context) GTEST_SKIP() << test::contextFailure();
    const std::vector<std::string> all = indexedExtensions();
    ASSERT_TRUE(listed(all, "GL_EXT_texture_compression_bptc"));
    ASSERT_TRUE(listed(all, "GL_KHR_debug"));

    context->hideExtensions({"GL_EXT_texture_compression_bptc", "GL_EXT_texture_compression_s3tc"});
    const std::vector<std::string> shown = indexedExtensions();
    EXPECT_EQ(shown.size(), all.size() - 2);
    EXPECT_FALSE(listed(shown, "GL_EXT_texture_compression_bptc"));
    EXPECT_FALSE(listed(shown, "GL_EXT_texture_compression_s3tc"));
    EXPECT_TRUE(listed(shown, "GL_KHR_debug"));
    const std::string joined = text(gl().glGetString(GL_EXTENSIONS));
    EXPECT_EQ(joined.find("GL_EXT_texture_compression_bptc"), std::string::npos);
    EXPECT_NE(joined.find("GL_KHR_debug"), std::string::npos);
    EXPECT_EQ(gl().glGetStringi(GL_EXTENSIONS, GLuint(shown.size())), nullptr);

    context->hideExtensions({});
    EXPECT_EQ(indexedExtensions(), all);
}

TEST(HeadlessEglContextTest, GlErrorsReachTheHandler) {
    if (!test::glTestContext()) GTEST_SKIP() << test::contextFailure();
    std::vector<std::string> messages;
    ASSERT_TRUE(reportGlErrors([&](std::string_view m) { messages.emplace_back(m); }));
    gl().glEnable(0x1234);  // no such capability
    gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(messages.size(), 1u);
    test::failOnGlErrors();
}

}  // namespace
}  // namespace keld::linux_platform
