// Showing a cached model from a display object must not touch the heap:
// look-ups (names longer than a short string), acquiring and releasing a
// loaded model.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/resources/model/ModelData.h"

namespace keld {
namespace {

TEST(ModelCacheAllocation, LookUpsAcquireAndReleaseDoNotAllocate) {
    const std::string root =
        std::filesystem::temp_directory_path() / ("keld_modelalloc_" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    const std::string json = R"({"objects": [{"name": "o", "faces": [0, 1, 2],
        "channels": [{"name": "position", "data": [0, 0, 0, 1, 0, 0, 0, 1, 0]}]}]})";
    const std::string name = "castle_gate_tower_left.rkm2json";  // longer than a short string
    File::writeFile(root + "/" + name, json.data(), int32_t(json.size()), false);
    File::setResourceRoot(root);
    resetTextureFormatProbe();
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    {
        ModelData* model = ModelData::acquire(name);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(countAllocations([&] { (void)ModelData::find(name); }), 0) << "find";
        EXPECT_EQ(countAllocations([&] {
                      ModelData::acquire(name);
                      model->releaseUse();
                  }),
                  0)
            << "acquire and release";
        EXPECT_TRUE(model->loaded);
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
    }
    stopRecordingGraphics();
    File::setResourceRoot("");
    resetTextureFormatProbe();
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace keld
