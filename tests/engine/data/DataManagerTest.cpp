#include "engine/data/DataManager.h"

#include <gtest/gtest.h>

#include "SaveTestHelpers.h"
#include "engine/files/FileLocations.h"

namespace keld {
namespace {

// The process-wide store, set up on a folder as the application does it.
TEST(DataManagerTest, ProcessStoreSavesIntoTheDocumentsFolder) {
    test::TempFolder folder;
    File::setDocumentsDirectory(folder.path());
    ASSERT_TRUE(DataManager::installFileStorage());
    EXPECT_TRUE(DataManager::isLoaded()) << "installing reads what the folder keeps";
    File::setDocumentsDirectory("");
    DataManager::setSection("Keld.Player.ann");
    DataManager::beginBatch();
    DataManager::setInt("gold", 40);
    DataManager::setDouble("playTime", "", 12.75);
    EXPECT_TRUE(DataManager::hasUnsavedChanges());
    DataManager::endBatch();
    EXPECT_TRUE(DataManager::waitForSave());
    EXPECT_FALSE(DataManager::hasUnsavedChanges());
    EXPECT_TRUE(folder.has("data.rk"));
    EXPECT_TRUE(folder.has("data.rk.history.0"));

    const FileBuffer blob = DataManager::load();
    DataManager::eraseAll();
    EXPECT_EQ(DataManager::getInt("gold"), 0);
    ASSERT_TRUE(DataManager::loadFromBuffer(blob.data(), blob.bytes().size(), false));
    EXPECT_EQ(DataManager::getInt("gold"), 40);
    EXPECT_EQ(DataManager::getDouble("playTime"), 12.75);
    DataManager::save();  // eraseAll saved an empty store
    DataManager::waitForSave();

    DataManager::setStorageMode(1);  // keep nothing
    DataManager::setInt("gold", 41);
    DataManager::waitForSave();
    DataManager::setStorageMode(0);
    const FileBuffer unchanged = DataManager::load();
    EXPECT_EQ(unchanged.view(), blob.view());

    // Installed again (a new run), the store reads the kept save back.
    DataManager::beginBatch();
    DataManager::setInt("gold", 0);
    DataManager::endBatchWithoutSave();
    ASSERT_TRUE(DataManager::installFileStorage(folder.path()));
    EXPECT_EQ(DataManager::getInt("gold"), 40);
    DataManager::resetIO();
}

}  // namespace
}  // namespace keld
