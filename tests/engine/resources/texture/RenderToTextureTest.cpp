// Render-to-texture requests on the recording back end, through the
// application frame's draw: a request starts right after the frame begins,
// its pass draws the source's queues into the texture before the pass chain
// and ends after its finish step; the picture file by extension; a read-back
// that is not the target's RGBA writes nothing; the depth texture follows a
// resized target.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TextureTestSupport.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/passes/RenderPassTexture.h"
#include "engine/graphics/queues/RenderQueueOrderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/texture/TextureRenderSource.h"

namespace keld::testing {
namespace {

constexpr int32_t kWidth = 8, kHeight = 4;

// A queue that logs the framebuffer it is drawn into, and whether the draw
// lets its batches go (the main pass may still draw them this frame).
struct MarkingQueue : RenderQueueOrderedBatch {
    MarkingQueue() : RenderQueueOrderedBatch("marking", 0) {}
    void render(bool release, bool) override {
        const KdFramebuffer* bound = KdFramebuffer::current();
        if (journal)
            journal->push_back("drawn in #" + std::to_string(bound ? bound->registryId : -1) + (release ? ", released" : ""));
    }
    std::vector<std::string>* journal = nullptr;
};

// A display object as the request sees it: one queue in list 0, filled with
// something to draw unless `empty`.
struct FakeSource : TextureRenderSource {
    std::vector<std::string>& journal;
    MarkingQueue& queue;
    bool empty;
    bool* gone;
    // The pass's framebuffer as linking found it: id, colour load action,
    // clear colour.
    struct Seen {
        int64_t id = -1;
        int load = -1;
        std::vector<float> clear;
    };
    Seen seen;
    FakeSource(std::vector<std::string>& j, MarkingQueue& q, bool isEmpty, bool* goneFlag)
        : journal(j), queue(q), empty(isEmpty), gone(goneFlag) {}
    bool alive() const override { return !*gone; }
    void updateCamera() override { journal.push_back("camera"); }
    void linkQueuesAndFill(RenderPass* pass) override {
        journal.push_back("link");
        if (auto* made = dynamic_cast<RenderPassTexture*>(pass); made && made->framebuffer()) {
            const KdFramebuffer& f = *made->framebuffer();
            seen = {f.registryId, f.attachments[0].loadAction,
                    {f.clearColor[0], f.clearColor[1], f.clearColor[2], f.clearColor[3]}};
        }
        pass->addQueue(0, &queue);
        queue.empty = empty ? 1 : 0;
    }
    void unlinkQueues(RenderPass* pass) override {
        journal.push_back("unlink");
        pass->removeQueue(&queue);
    }
    void destroyLater() override { journal.push_back("destroy"); }
};

class RenderToTexture : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        File::setDocumentsDirectory(documents.dir());
        queue.journal = &journal;
    }
    void TearDown() override {
        delete app;
        File::setDocumentsDirectory("");
        TextureTest::TearDown();
    }
    // A registered render target whose recorded storage holds `pixels`
    // (none when empty), in the format.
    TextureData& target(const Bytes& pixels, int32_t width = kWidth, int32_t height = kHeight) {
        TextureData* texture = TextureData::getOrCreate("target");
        EXPECT_TRUE(texture->makeRenderTarget(width, height));
        if (!pixels.empty()) {
            GraphicsLockGuard hold;
            texture->texture()->upload(pixels.data(), 0, 0, 0, 0);
        }
        return *texture;
    }
    void request(TextureData& texture, const std::string& file, bool empty = true, bool destroy = false) {
        texture.requestRenderToTexture(std::make_unique<FakeSource>(journal, queue, empty, &gone), file, destroy);
    }
    // One frame of the application's draw phase with the renderer.
    void frame() {
        if (!app) app = new KeldApplication();
        drawFrameWithRenderer(*app);
    }
    std::string documentBytes(const std::string& name) const {
        const std::string path = documents.path(name);
        return std::filesystem::exists(path) ? test::readBytes(path) : std::string("<no file>");
    }
    static Bytes pattern(size_t bytes) {
        Bytes out(bytes);
        for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(i * 7 + 3);
        return out;
    }

    test::TempFolder documents;
    std::vector<std::string> journal;
    MarkingQueue queue;
    bool gone = false;
    KeldApplication* app = nullptr;
};

TEST_F(RenderToTexture, TheRequestRunsOnceAroundItsPass) {
    TextureData& texture = target(pattern(kWidth * kHeight * 4));
    request(texture, "", false, true);
    EXPECT_TRUE(texture.renderRequest().pending);
    // The pass's framebuffer is made at the frame's start: remember its id
    // through the queue's drawing.
    frame();
    ASSERT_EQ(journal.size(), 5u);
    EXPECT_EQ(journal[0], "camera");
    EXPECT_EQ(journal[1], "link");
    EXPECT_EQ(journal[2].rfind("drawn in #", 0), 0u);
    EXPECT_NE(journal[2], "drawn in #-1");
    EXPECT_EQ(journal[2].find("released"), std::string::npos) << "the queue keeps its batches";
    EXPECT_EQ(journal[3], "unlink");
    EXPECT_EQ(journal[4], "destroy");
    EXPECT_FALSE(texture.renderRequest().pending);
    EXPECT_EQ(texture.renderRequest().pass, nullptr);
    EXPECT_EQ(texture.renderRequest().source, nullptr);
    EXPECT_TRUE(graphicsInstance()->renderToTexturePasses().empty());
    EXPECT_TRUE(std::filesystem::is_empty(documents.dir()));

    journal.clear();
    frame();
    EXPECT_TRUE(journal.empty()) << "drawn once";

    // A source that went before its frame is dropped without drawing.
    request(texture, "late.png");
    gone = true;
    frame();
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(texture.renderRequest().pending);
    EXPECT_EQ(documentBytes("late.png"), "<no file>");
}

TEST_F(RenderToTexture, AnEmptySourceStillClearsTheTargetAndWritesTheFile) {
    TextureData& texture = target(pattern(kWidth * kHeight * 4));
    auto source = std::make_unique<FakeSource>(journal, queue, true, &gone);
    FakeSource::Seen* seen = &source->seen;
    // Read before the frame ends the request (and deletes the source).
    FakeSource::Seen atLink;
    texture.requestRenderToTexture(std::move(source), "empty.png");
    recordingLog().clear();
    graphicsInstance()->beginFrame(0.016f);
    TextureData::renderTargetTextures().front()->beginRenderToTexture();
    atLink = *seen;
    graphicsInstance()->renderToTexturePasses().push_back(texture.renderRequest().pass);
    graphicsInstance()->finalRender();
    EXPECT_EQ(journal, (std::vector<std::string>{"camera", "link", "unlink"}));
    EXPECT_EQ(atLink.load, 1) << "cleared as it binds";
    EXPECT_EQ(atLink.clear, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    const std::string id = " id=" + std::to_string(atLink.id) + " ";
    int binds = 0;
    for (const std::string& line : recordingLog().lines("framebuffer.beginPass")) {
        binds += line.find(id) != std::string::npos;
    }
    EXPECT_EQ(binds, 1);
    EXPECT_NE(documentBytes("empty.png"), "<no file>");
}

TEST_F(RenderToTexture, TheExtensionPicksThePicture) {
    const Bytes pixels = pattern(kWidth * kHeight * 4);
    const struct Row {
        const char* file;
        const char* kind;
    } rows[] = {{"a.png", "png"}, {"b.PNG", "png"}, {"c.bmp", "bmp"}, {"d.Jpg", "jpeg"}, {"e.tga", "empty"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        TextureData& texture = target(pixels);
        request(texture, row.file);
        frame();
        const std::string bytes = documentBytes(row.file);
        const std::string kind = row.kind;
        if (kind == "empty") {
            EXPECT_EQ(bytes, "");
            continue;
        }
        if (kind == "bmp") {
            ASSERT_GE(bytes.size(), 2u);
            EXPECT_EQ(bytes.substr(0, 2), "BM");
            continue;
        }
        int w = 0, h = 0, channels = 0;
        stbi_uc* decoded = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()),
                                                 &w, &h, &channels, 3);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        EXPECT_EQ(bytes.substr(1, 3) == "PNG", kind == "png");
        if (kind == "png") {
            // Lossless: the read-back's RGB, first row first.
            bool same = true;
            for (int i = 0; i < kWidth * kHeight; ++i) {
                for (int c = 0; c < 3; ++c) same = same && decoded[i * 3 + c] == pixels[size_t(i) * 4 + size_t(c)];
            }
            EXPECT_TRUE(same);
        }
        stbi_image_free(decoded);
    }
}

TEST_F(RenderToTexture, AReadBackThatIsNotTheTargetsRgbaWritesNoFile) {
    const struct Row {
        const char* name;
        uint8_t format;
        bool uploaded;
    } rows[] = {
        {"nothing read", 9, false},
        // The back end reads the storage back as it is: 3 bytes a pixel.
        {"not four bytes a pixel", 8, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextureData& texture = target({});
        if (row.uploaded) {
            GraphicsLockGuard hold;
            texture.texture()->setup(3, KdTexture::kKind2D, row.format, kWidth, kHeight, 1, 0);
            const Bytes pixels = pattern(kWidth * kHeight * 4);
            texture.texture()->upload(pixels.data(), 0, 0, 0, 0);
        }
        request(texture, "bad.png");
        frame();
        EXPECT_EQ(documentBytes("bad.png"), "<no file>");
        EXPECT_FALSE(texture.renderRequest().pending);
    }
}

TEST_F(RenderToTexture, TheDepthTextureFollowsAResizedTargetAtPrepare) {
    TextureData& texture = target({});
    RenderPassTexture pass(texture.texture());
    ASSERT_NE(pass.depthTexture(), nullptr);
    EXPECT_EQ(pass.depthTexture()->width, kWidth);
    EXPECT_EQ(pass.depthTexture()->format, 61);
    texture.texture()->resize(16, 12);
    pass.prepare();
    EXPECT_EQ(pass.depthTexture()->width, 16);
    EXPECT_EQ(pass.depthTexture()->height, 12);
    // Nothing changed: nothing resized.
    recordingLog().clear();
    pass.prepare();
    EXPECT_TRUE(textureLog(texture).empty());
    EXPECT_EQ(pass.depthTexture()->width, 16);
}

TEST_F(RenderToTexture, ClearColourBytesAreDividedBy255) {
    TextureData& texture = target({});
    RenderPassTexture pass(texture.texture());
    pass.setClearColor(255, 51, 0, 0.5f);
    const float* clear = pass.framebuffer()->clearColor;
    EXPECT_FLOAT_EQ(clear[0], 1.0f);
    EXPECT_FLOAT_EQ(clear[1], 0.2f);
    EXPECT_FLOAT_EQ(clear[2], 0.0f);
    EXPECT_FLOAT_EQ(clear[3], 0.5f);
}

// The request's clear colour reaches the pass its frame makes, and stays for
// the next request.
TEST_F(RenderToTexture, TheRequestsClearColourReachesItsPass) {
    TextureData& texture = target({});
    texture.setRenderClearColor(51, 102, 255, 1.0f);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto source = std::make_unique<FakeSource>(journal, queue, true, &gone);
        FakeSource::Seen* seen = &source->seen;
        texture.requestRenderToTexture(std::move(source), "");
        graphicsInstance()->beginFrame(0.016f);
        texture.beginRenderToTexture();
        EXPECT_EQ(seen->clear, (std::vector<float>{0.2f, 0.4f, 1.0f, 1.0f}));
        texture.endRenderToTexture();
    }
}

}  // namespace
}  // namespace keld::testing
