#pragma once
// Fonts as resources on the recording back end: a fixture with the renderer
// running, the bundle fonts and an empty font table, and doubles for the two
// things fonts reach outside (users and bitmap sheets).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Reference.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/TextureSet.h"
#include "engine/graphics/recording/RecordingTextures.h"
#include "engine/resources/font/DynamicFonts.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontFace.h"
#include "engine/resources/font/FontSheet.h"
#include "engine/resources/font/FontTable.h"
#include "engine/resources/font/FontUser.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {

inline const std::string kFontBundleDir = KELD_TEST_BUNDLE_DIR;

// A text field as fonts see it: counts and journals the two callbacks.
struct RecordingFontUser : FontUser {
    explicit RecordingFontUser(std::vector<std::string>* journal = nullptr, std::string name = "user")
        : journal(journal), name(std::move(name)) {}
    void fontReady() override {
        ++ready;
        if (journal) journal->push_back(name + " ready");
    }
    void onGlyphTextureReleased() override {
        ++released;
        if (journal) journal->push_back(name + " released");
    }
    int ready = 0;
    int released = 0;
    std::vector<std::string>* journal;
    std::string name;
};

// A bitmap sheet texture of a given size on the recording back end, with its
// uses counted.
struct TestSheet : FontSheet, ReferenceObject {
    TestSheet(int32_t width, int32_t height, int32_t picturesWidth, int32_t picturesHeight)
        : width(width), height(height), pictureWidth(picturesWidth), pictureHeight(picturesHeight) {
        texture_ = graphicsFactory()->createTexture();
        texture_->setup(KdTexture::kUsageSampled, KdTexture::kKind2D, 9, uint16_t(width), uint16_t(height), 1, 0);
    }
    ~TestSheet() override { delete texture_; }
    ReferenceObject* sheetObject() override { return this; }
    KdTexture* texture() const override { return texture_; }
    bool load() override {
        ++loads;
        if (failLoads) return false;
        if (!texture_->isReady()) {
            const std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 255);
            texture_->upload(pixels.data(), 0, 0, 0, 0);
        }
        return true;
    }
    void release() override {
        --uses;
        if (uses == 0) texture_->release();
    }
    int32_t textureWidth() const override { return width; }
    int32_t textureHeight() const override { return height; }
    int32_t uvWidth() const override { return pictureWidth; }
    int32_t uvHeight() const override { return pictureHeight; }

    int32_t width, height, pictureWidth, pictureHeight;
    int uses = 0;
    int loads = 0;
    bool failLoads = false;
    KdTexture* texture_ = nullptr;
};

// The renderer on the recording back end, the test bundle's fonts, an empty
// font table and no face lists, style fonts or sheets; everything the fonts
// made is released at the end as the application's destructor does.
class FontResourceTest : public RecordingGraphicsTest {
protected:
    void SetUp() override {
        RecordingGraphicsTest::SetUp();
        FontFace::clearCache();
        File::setResourceRoot(kFontBundleDir);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().clear();
        languageCharacters().addAscii();
    }
    void TearDown() override {
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        sheets.clear();
        faceLists().clear();
        setStyleFontProvider(nullptr);
        setFontSheetSource(nullptr);
        FontData::setScreenPixelScale(0.0f);
        languageCharacters().clear();
        File::setResourceRoot("");
        RecordingGraphicsTest::TearDown();
    }

    // A sheet the installed source hands out under `name` (one use each).
    TestSheet& addSheet(const std::string& name, int32_t width, int32_t height, int32_t uvWidth, int32_t uvHeight) {
        sheets[name] = std::make_unique<TestSheet>(width, height, uvWidth, uvHeight);
        setFontSheetSource([this](const std::string& wanted) -> FontSheet* {
            auto it = sheets.find(wanted);
            if (it == sheets.end()) return nullptr;
            ++it->second->uses;
            it->second->load();
            return it->second.get();
        });
        return *sheets[name];
    }
    std::map<std::string, std::unique_ptr<TestSheet>> sheets;

    // The recording texture's uploaded level 0.
    static const std::vector<uint8_t>& uploadedPixels(const KdTexture* texture) {
        return static_cast<const KdTexture_Rec*>(texture)->image(0);
    }
    // Frees what the deferred release holds.
    void endFrames(int count = 3) {
        for (int i = 0; i < count; ++i) graphics().endFrame();
    }
};

}  // namespace keld::testing
