// The platform installs the font half of the language switch: the
// localisation's dynamic-font drop empties the font table.
#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "engine/localisation/LocalisationHooks.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontTable.h"
#include "platform/linux/LinuxDevice.h"

namespace keld::linux_platform {
namespace {

TEST(LinuxDevice, TheLanguageSwitchDropsTheDynamicFonts) {
    keld::testing::TemporaryFolder folder;
    LinuxDevice device(folder.path);
    installDevice(&device);
    FontRecord& record = fontRecordFor("dyn_Arial.ttf");
    record.sizes[20] = new FontData("dyn_Arial.ttf", 20, record.glyphs.get(), nullptr, &record);
    localisationHooks().dropDynamicFonts();
    EXPECT_TRUE(fontTable().empty());
    EXPECT_EQ(FontData::retiredFontCount(), 0);
    installDevice(nullptr);
}

}  // namespace
}  // namespace keld::linux_platform
