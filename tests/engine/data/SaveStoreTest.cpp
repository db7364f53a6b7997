#include "engine/data/SaveStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "SaveTestHelpers.h"
#include "engine/data/SaveFileStorage.h"
#include "support/TestClock.h"

namespace keld {
namespace {

using test::FaultyOps;
using test::FileIO;
using test::GateIO;
using test::TempFolder;
using Fault = FaultyOps::Fault;

SaveValues decoded(std::string_view text) {
    SaveValues values;
    EXPECT_TRUE(decodeSave(text, values));
    return values;
}

// A store saving inline into files in a folder of its own, so every save is
// on the disk when the call returns; its file calls fail on demand.
struct InlineStore {
    TempFolder folder;
    FaultyOps ops;
    SaveStore store;
    FileIO* io;
    explicit InlineStore(bool background = false) {
        auto owned = std::make_unique<FileIO>(folder.path(), ops);
        io = owned.get();
        store.setIO(std::move(owned));
        store.setBackgroundSave(background);
    }
};

// A store on the gated file storage, saving in the background.
struct GatedStore {
    TempFolder folder;
    SaveStore store;
    GateIO* io;
    GatedStore() {
        auto owned = std::make_unique<GateIO>(folder.path());
        io = owned.get();
        store.setIO(std::move(owned));
    }
};

TEST(SaveStoreTest, KeysJoinSectionAndKey) {
    InlineStore s;
    s.store.setSection("Keld.Player.bob");
    EXPECT_EQ(s.store.currentSection(), "Keld.Player.bob");
    s.store.setValue("gold", "12");
    s.store.setValue("gold", "7", "Keld.Device");
    EXPECT_EQ(s.store.getValue("gold"), "12");
    EXPECT_EQ(s.store.getValue("gold", "Keld.Player.bob"), "12");
    EXPECT_EQ(s.store.getValue("gold", "Keld.Device"), "7");
    EXPECT_EQ(decoded(s.io->blob()),
              (SaveValues{{"Keld.Device::gold", "7"}, {"Keld.Player.bob::gold", "12"}}));
}

TEST(SaveStoreTest, TypedValuesReadBack) {
    InlineStore s;
    s.store.setSection("s");
    const double doubles[] = {0.1,
                              1.0 / 3.0,
                              -2.5e-310,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::lowest(),
                              std::numeric_limits<double>::min(),
                              3.141592653589793,
                              1e21,
                              123456789.123456789};
    for (double d : doubles) {
        SCOPED_TRACE(d);
        s.store.setDouble("d", "", d);
        EXPECT_EQ(s.store.getDouble("d"), d);
        double out = 0;
        s.store.readDouble("d", out);
        EXPECT_EQ(out, d);
    }
    s.store.setDouble("nan", "s", std::nan(""));
    EXPECT_TRUE(std::isnan(s.store.getDouble("nan")));

    s.store.setInt("i", -2147483647 - 1);
    EXPECT_EQ(s.store.getInt("i"), -2147483647 - 1);
    int i = 5;
    s.store.readInt("missing", &i);
    EXPECT_EQ(i, 0);
    std::string text = "old";
    s.store.readString("missing", text);
    EXPECT_EQ(text, "");

    const std::vector<std::pair<std::string, bool>> bools = {
        {"1", true}, {"0", false}, {"TRUE", true}, {"false", false}, {"", false}, {"2", true}, {"x", false}};
    for (const auto& [stored, expected] : bools) {
        s.store.setValue("b", stored);
        EXPECT_EQ(s.store.getBool("b"), expected) << stored;
    }
    s.store.setBool("b", true);
    EXPECT_EQ(s.store.getValue("b"), "1");
}

TEST(SaveStoreTest, GetKeysOfOneSectionByPrefix) {
    InlineStore s;
    for (const char* key : {"equipment0", "equipment1", "equipmentCount", "gold"}) s.store.setValue(key, "1", "p");
    s.store.setValue("equipment9", "1", "p.other");
    s.store.setValue("equipment8", "1", "p2");
    EXPECT_EQ(s.store.getKeys("p", "equip"),
              (std::vector<std::string>{"equipment0", "equipment1", "equipmentCount"}));
    EXPECT_EQ(s.store.getKeys("p").size(), 4u);
    EXPECT_TRUE(s.store.getKeys("nothing").empty());
    s.store.setSection("p");
    EXPECT_EQ(s.store.getKeys("", "g"), std::vector<std::string>{"gold"});
}

TEST(SaveStoreTest, EraseSectionStaysInsideTheSection) {
    struct Case {
        const char* name;
        const char* key;
        bool allMatching;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {"one key", "equipment", false,
         {"P.bob::equipment1", "P.bob::gold", "P.bobby::equipment", "P.jimbob::equipment", "P::x"}},
        {"keys by prefix", "equipment", true, {"P.bob::gold", "P.bobby::equipment", "P.jimbob::equipment", "P::x"}},
        {"whole section", "", true, {"P.bobby::equipment", "P.jimbob::equipment", "P::x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InlineStore s;
        for (const char* full : {"P.bob::equipment", "P.bob::equipment1", "P.bob::gold", "P.bobby::equipment",
                                 "P.jimbob::equipment", "P::x"}) {
            const std::string text(full);
            const std::size_t cut = text.find("::");
            s.store.setValue(text.substr(cut + 2), "1", text.substr(0, cut));
        }
        s.store.setSection("P.bob");
        const int writes = s.io->writes();
        s.store.eraseSection(c.key, c.allMatching);
        EXPECT_EQ(s.io->writes(), writes + 1);
        std::vector<std::string> left;
        for (const auto& [key, value] : decoded(s.io->blob())) left.push_back(key);
        EXPECT_EQ(left, c.left);
    }
}

TEST(SaveStoreTest, NamesThatCouldReachAnotherSectionAreRefused) {
    struct Case {
        const char* key;
        const char* section;
    };
    const std::vector<Case> cases = {{"b::c", "a"}, {"::c", "a"}, {":c", "a"}, {"c", "a::b"}, {"c", "a:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.section << " / " << c.key);
        InlineStore s;
        EXPECT_FALSE(s.store.setValue(c.key, "1", c.section));
        EXPECT_EQ(s.io->writes(), 0);
        EXPECT_TRUE(s.store.getKeys("a").empty());
    }
    InlineStore s;
    EXPECT_TRUE(s.store.setValue("a:b.c", "1", "x.y:z"));
}

TEST(SaveStoreTest, NestedBatchesMakeOneSave) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background);
        InlineStore s(background);
        SaveStore& store = s.store;
        store.beginBatch();
        for (int i = 0; i < 50; ++i) store.setInt("k" + std::to_string(i), i, "s");
        store.beginBatch();
        for (int i = 50; i < 100; ++i) store.setInt("k" + std::to_string(i), i, "s");
        store.endBatch();
        store.waitForSave();
        EXPECT_EQ(s.io->writes(), 0);
        store.endBatch();
        store.waitForSave();
        EXPECT_EQ(s.io->writes(), 1);
        EXPECT_EQ(decoded(s.io->blob()).size(), 100u);
    }
}

TEST(SaveStoreTest, BatchClosedWithoutSaveKeepsItsChangesForTheNextSave) {
    InlineStore s;
    s.store.beginBatch();
    s.store.setValue("a", "1", "s");
    s.store.endBatchWithoutSave();
    EXPECT_EQ(s.io->writes(), 0);
    EXPECT_TRUE(s.store.hasUnsavedChanges());
    s.store.setValue("b", "2", "s");
    EXPECT_EQ(decoded(s.io->blob()), (SaveValues{{"s::a", "1"}, {"s::b", "2"}}));
    EXPECT_FALSE(s.store.hasUnsavedChanges());
}

TEST(SaveStoreTest, ExtraBatchCloseDoesNotDisableSaving) {
    for (bool withoutSave : {false, true}) {
        InlineStore s;
        if (withoutSave) s.store.endBatchWithoutSave();
        else s.store.endBatch();
        EXPECT_EQ(s.store.batchDepth(), 0);
        s.store.beginBatch();
        s.store.setValue("a", "1", "s");
        EXPECT_EQ(s.io->writes(), 0);
        s.store.endBatch();
        EXPECT_EQ(s.io->writes(), 1);
        s.store.setValue("b", "1", "s");
        EXPECT_EQ(s.io->writes(), 2);
    }
}

TEST(SaveStoreTest, SaveRoundTripsWhateverTheCompressionSetting) {
    for (bool writeCompressed : {false, true}) {
        for (bool readCompressed : {false, true}) {
            InlineStore writer;
            writer.store.setCompression(writeCompressed);
            writer.store.setValue("text", "hello", "s");
            writer.store.setDouble("d", "s", 0.1);
            const std::string blob = writer.io->blob();

            InlineStore reader;
            reader.store.setCompression(readCompressed);
            ASSERT_TRUE(reader.store.loadFromBuffer(blob.data(), blob.size(), false));
            EXPECT_EQ(reader.store.getValue("text", "s"), "hello");
            EXPECT_EQ(reader.store.getDouble("d", "s"), 0.1);
            EXPECT_FALSE(reader.store.hasUnsavedChanges());
        }
    }
}

TEST(SaveStoreTest, DamagedBufferNeverReplacesAGoodSave) {
    for (bool saveFirst : {false, true}) {
        InlineStore s;
        s.store.setValue("gold", "500", "s");
        const std::string good = s.io->blob();
        const std::string corrupt = good.substr(0, good.size() - 8) + "AAAAAAAA";
        EXPECT_FALSE(s.store.loadFromBuffer(corrupt.data(), corrupt.size(), saveFirst));
        EXPECT_FALSE(s.store.loadFromBuffer(nullptr, 10, saveFirst));
        EXPECT_FALSE(s.store.loadFromBuffer(good.data(), 0, saveFirst));
        EXPECT_EQ(s.io->blob(), good);
        EXPECT_EQ(s.store.getValue("gold", "s"), "500");
    }
}

TEST(SaveStoreTest, LoadFromBufferWithSaveFirstStoresTheBytes) {
    InlineStore source;
    source.store.setValue("gems", "9", "cloud");
    const std::string blob = source.io->blob();
    InlineStore s;
    s.store.setValue("gems", "1", "local");
    ASSERT_TRUE(s.store.loadFromBuffer(blob.data(), blob.size(), true));
    EXPECT_EQ(s.io->blob(), blob);
    EXPECT_EQ(s.store.getValue("gems", "cloud"), "9");
    EXPECT_EQ(s.store.getValue("gems", "local"), "");
}

TEST(SaveStoreTest, LoadsTheNewestValidCopyOrComesBackEmpty) {
    TempFolder folder;
    {
        SaveStore store;
        store.setIO(std::make_unique<SaveFileStorage>(folder.path()));
        store.setBackgroundSave(false);
        store.setValue("level", "4", "s");
    }
    folder.write("data.rk", "garbage!");
    {
        SaveStore store;
        store.setIO(std::make_unique<SaveFileStorage>(folder.path()));
        const FileBuffer blob = store.load();
        ASSERT_TRUE(store.loadFromBuffer(blob.data(), blob.bytes().size(), false));
        EXPECT_EQ(store.getValue("level", "s"), "4");
    }
    for (const char* name : {"~data.rk", "data.rk.history.0"}) folder.write(name, "{}");
    SaveStore store;
    store.setIO(std::make_unique<SaveFileStorage>(folder.path()));
    const FileBuffer blob = store.load();
    EXPECT_FALSE(blob.hasBuffer());
    EXPECT_FALSE(store.loadFromBuffer(blob.data(), blob.bytes().size(), false));
    EXPECT_FALSE(store.loadStored());
    EXPECT_TRUE(store.getKeys("s").empty());
    // The store keeps working and saves again.
    store.setBackgroundSave(false);
    EXPECT_TRUE(store.setValue("level", "1", "s"));
    EXPECT_EQ(decoded(folder.read("data.rk")), (SaveValues{{"s::level", "1"}}));
}

// A store that never read what its storage keeps must not replace it: a
// setter and a save at start-up would otherwise write a nearly empty store
// over the save and into the first backup.
TEST(SaveStoreTest, NothingIsSavedBeforeTheKeptSaveIsRead) {
    TempFolder folder;
    const SaveValues kept{{"s::gold", "500"}, {"s::level", "9"}};
    {
        SaveStore writer;
        writer.setIO(std::make_unique<SaveFileStorage>(folder.path()));
        writer.setBackgroundSave(false);
        writer.beginBatch();
        for (const auto& [key, value] : kept) writer.setValue(key.substr(3), value, "s");
        writer.endBatch();
    }
    const std::string before = folder.read("data.rk");
    for (bool background : {false, true}) {
        SCOPED_TRACE(background);
        test::LogCapture log;
        SaveStore store;
        store.setIO(std::make_unique<SaveFileStorage>(folder.path()));
        store.setBackgroundSave(background);
        store.setValue("appVersion", "2", "Keld.Device");
        store.save();
        store.onSuspend();
        store.onResume();
        store.waitForSave();
        EXPECT_TRUE(store.hasUnsavedChanges());
        EXPECT_FALSE(store.isLoaded());
        for (const char* name : {"data.rk", "~data.rk", "data.rk.history.0"}) EXPECT_EQ(folder.read(name), before) << name;
        EXPECT_EQ(log.matching("the kept save was not read yet").size(), 1u) << "logged once";
    }

    // Loaded, the store saves on top of what was kept.
    SaveStore store;
    store.setIO(std::make_unique<SaveFileStorage>(folder.path()));
    store.setBackgroundSave(false);
    ASSERT_TRUE(store.loadStored());
    store.setValue("appVersion", "2", "Keld.Device");
    SaveValues expected = kept;
    expected["Keld.Device::appVersion"] = "2";
    EXPECT_EQ(decoded(folder.read("data.rk")), expected);
    EXPECT_EQ(decoded(folder.read("data.rk.history.0")), expected);
    EXPECT_EQ(decoded(folder.read("data.rk.history.1")), kept);

    // A storage that keeps nothing has nothing to lose: the refused change
    // is saved once the load finds nothing.
    TempFolder empty;
    empty.write("data.rk", "damaged");
    SaveStore fresh;
    fresh.setIO(std::make_unique<SaveFileStorage>(empty.path()));
    fresh.setBackgroundSave(false);
    fresh.setValue("firstSession", "1", "Keld.Device");
    EXPECT_EQ(empty.read("data.rk"), "damaged");
    EXPECT_FALSE(fresh.loadStored());
    EXPECT_EQ(decoded(empty.read("data.rk")), (SaveValues{{"Keld.Device::firstSession", "1"}}));
}

// A writer opens and closes batches while the save thread runs: the thread
// takes no snapshot while a batch is open, and the batch's close hands it one.
TEST(SaveStoreTest, ABackgroundSaveHoldsWholeBatchesOnly) {
    GatedStore g;
    g.store.setValue("a", "1", "s");
    g.io->waitUntilWriting();
    g.store.setValue("b", "1", "s");  // asks for a second save
    g.store.beginBatch();
    g.store.setValue("a", "2", "s");
    g.io->open();
    g.store.waitForSave();  // the second save found the batch open
    EXPECT_EQ(g.io->writes(), 1);
    EXPECT_EQ(decoded(g.io->blob()), (SaveValues{{"s::a", "1"}}));
    g.store.setValue("b", "2", "s");
    g.store.endBatchWithoutSave();
    g.store.waitForSave();
    EXPECT_EQ(decoded(g.io->blob()), (SaveValues{{"s::a", "2"}, {"s::b", "2"}}));
    EXPECT_FALSE(g.store.hasUnsavedChanges());

    // Saving inline, a save asked inside a batch waits for its close too.
    InlineStore s;
    s.store.beginBatch();
    s.store.setValue("a", "1", "s");
    EXPECT_TRUE(s.store.save());
    EXPECT_EQ(s.io->writes(), 0);
    s.store.endBatchWithoutSave();
    EXPECT_EQ(decoded(s.io->blob()), (SaveValues{{"s::a", "1"}}));
}

TEST(SaveStoreTest, AStoreTooLargeToEncodeKeepsItsChanges) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background);
        InlineStore s(background);
        s.store.setMaxRecordBytes(1024);
        s.store.setValue("a", "1", "s");
        s.store.waitForSave();
        s.store.beginBatch();
        s.store.setValue("a", "2", "s");
        s.store.setValue("big", std::string(1024, 'x'), "s");
        s.store.endBatch();
        s.store.waitForSave();
        EXPECT_TRUE(s.store.hasUnsavedChanges());
        EXPECT_EQ(decoded(s.io->blob()), (SaveValues{{"s::a", "1"}}));
        EXPECT_EQ(s.store.getValue("a", "s"), "2");
        s.store.setSection("s");
        s.store.eraseSection("big", false);
        s.store.waitForSave();
        EXPECT_FALSE(s.store.hasUnsavedChanges());
        EXPECT_EQ(decoded(s.io->blob()), (SaveValues{{"s::a", "2"}}));
    }
}

TEST(SaveStoreTest, FailedOrRefusedSavesKeepTheirChanges) {
    InlineStore s;
    s.store.setValue("a", "0", "s");
    // ~data.rk cannot be written at all: data.rk keeps the previous save.
    s.ops.failAlways(Fault::Open, "~data.rk");
    EXPECT_TRUE(s.store.setValue("a", "1", "s"));
    EXPECT_FALSE(s.store.save());
    EXPECT_GE(s.ops.fired(), 2) << "tried twice";
    EXPECT_TRUE(s.store.hasUnsavedChanges());
    EXPECT_EQ(decoded(s.io->blob()), (SaveValues{{"s::a", "0"}}));
    s.ops.clear();
    EXPECT_TRUE(s.store.save());
    EXPECT_FALSE(s.store.hasUnsavedChanges());
    EXPECT_EQ(decoded(s.io->blob()), (SaveValues{{"s::a", "1"}}));

    // Suspending saves first; what is set while suspended is saved on resume.
    s.store.beginBatch();
    s.store.setValue("b", "2", "s");
    EXPECT_TRUE(s.store.onSuspend());
    EXPECT_EQ(decoded(s.io->blob()).count("s::b"), 1u);
    s.store.endBatch();
    const int writes = s.io->writes();
    s.store.setValue("c", "3", "s");
    EXPECT_EQ(s.io->writes(), writes);
    EXPECT_TRUE(s.store.hasUnsavedChanges());
    s.store.onResume();
    EXPECT_EQ(decoded(s.io->blob()).count("s::c"), 1u);

    // Quitting saves what is left, then refuses.
    s.store.beginBatch();
    s.store.setValue("d", "4", "s");
    EXPECT_TRUE(s.store.onQuit());
    EXPECT_EQ(decoded(s.io->blob()).count("s::d"), 1u);
    s.store.endBatch();
    s.store.setValue("e", "5", "s");
    EXPECT_FALSE(s.store.save());
    EXPECT_EQ(decoded(s.io->blob()).count("s::e"), 0u);
}

TEST(SaveStoreTest, LoadWaitsForRequestedSaves) {
    FakeClockScope time;
    GatedStore g;
    g.store.setValue("a", "1", "s");
    g.io->waitUntilWriting();
    g.store.setValue("b", "2", "s");  // a second save, asked while the first runs
    FileBuffer loaded;
    std::thread loader([&] { loaded = g.store.load(); });
    // The loader is waiting on the clock for the saves before the gate opens.
    EXPECT_TRUE(test::awaitPolls(time.clock, 5)) << "load did not wait for the save";
    g.io->open();
    loader.join();
    EXPECT_EQ(g.io->events(),
              (std::vector<std::string>{"write begins", "write ends", "write begins", "write ends", "read"}));
    EXPECT_EQ(decoded(loaded.view()), (SaveValues{{"s::a", "1"}, {"s::b", "2"}}));
}

TEST(SaveStoreTest, ValuesSetDuringASaveLandInTheNextOne) {
    GatedStore g;
    SaveStore& store = g.store;
    GateIO* io = g.io;
    store.setValue("a", "1", "s");
    io->waitUntilWriting();
    // Three more requests while the first save is held up merge into one.
    store.setValue("b", "2", "s");
    store.setValue("c", "3", "s");
    store.setValue("a", "4", "s");
    io->open();
    EXPECT_TRUE(store.waitForSave());
    EXPECT_EQ(io->writes(), 2);
    EXPECT_EQ(decoded(io->blob()), (SaveValues{{"s::a", "4"}, {"s::b", "2"}, {"s::c", "3"}}));
}

TEST(SaveStoreTest, QuitDuringASaveKeepsTheLastChanges) {
    GatedStore g;
    SaveStore& store = g.store;
    GateIO* io = g.io;
    store.setValue("a", "1", "s");
    io->waitUntilWriting();
    store.beginBatch();
    store.setValue("b", "2", "s");
    bool quitOk = false;
    std::thread quitter([&] { quitOk = store.onQuit(); });
    io->open();
    quitter.join();
    EXPECT_TRUE(quitOk);
    EXPECT_EQ(decoded(io->blob()), (SaveValues{{"s::a", "1"}, {"s::b", "2"}}));
    const int writes = io->writes();
    store.endBatch();
    store.setValue("c", "3", "s");
    EXPECT_EQ(io->writes(), writes);
}

TEST(SaveStoreTest, FilesStayInsideTheDocumentsFolder) {
    TempFolder folder;
    SaveStore store;
    const std::string bytes = "payload";
    EXPECT_FALSE(store.writeFile("x.txt", bytes.data(), bytes.size(), false, true));  // not set up
    store.setDocumentsFolder(folder.path());
    // Outside the folder, or one of the save store's own files.
    for (const char* name : {"../x.txt", "/tmp/x.txt", "a/../../x.txt", "", ".", "data.rk", "~data.rk",
                             "data.rk.history.0", "data.rk.tmp", "data.defaults.rk", "secure.rk"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.writeFile(name, bytes.data(), bytes.size(), false, false));
        EXPECT_FALSE(store.eraseFile(name, false));
    }
    ASSERT_TRUE(store.writeFile("overwritten_data.rk", bytes.data(), bytes.size(), true, false));
    EXPECT_EQ(folder.read("overwritten_data.rk"), bytes);
    EXPECT_FALSE(store.writeFile("missing/x.txt", bytes.data(), bytes.size(), false, true));
    EXPECT_TRUE(store.eraseFile("overwritten_data.rk", false));
    EXPECT_FALSE(store.eraseFile("overwritten_data.rk", false));

    struct NoSpace : IDataManagerIO {
        bool hasFreeSpace(double) override { return false; }
    };
    store.setIO(std::make_unique<NoSpace>());
    EXPECT_FALSE(store.writeFile("x.txt", bytes.data(), bytes.size(), false, false));
    EXPECT_FALSE(folder.has("x.txt"));
}

TEST(SaveStoreTest, SecureIntsAndDeviceFlags) {
    TempFolder folder;
    SaveStore store;
    store.setBackgroundSave(false);
    EXPECT_EQ(store.getSecureInt("gems"), 0);  // the default storage keeps nothing
    store.setIO(std::make_unique<SaveFileStorage>(folder.path()));
    store.setSecureInt("gems", -12);
    EXPECT_EQ(store.getSecureInt("gems"), -12);
    EXPECT_EQ(store.getSecureInt("missing"), 0);

    EXPECT_TRUE(store.checkFirstSession());
    EXPECT_FALSE(store.checkFirstSession());
    EXPECT_EQ(store.getValue("firstSession", SaveStore::kDeviceSection), "1");
    EXPECT_FALSE(store.isNoAdsPurchased());
    store.markNoAdsPurchased();
    EXPECT_TRUE(store.isNoAdsPurchased());
}

}  // namespace
}  // namespace keld
