#include "engine/files/ReadHandle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FileTestSupport.h"

namespace keld {
namespace {

using test::FileStateTest;
using test::TempFolder;

std::string counting(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(i));
    return s;
}

class ReadHandleTest : public FileStateTest {
protected:
    TempFolder folder;
};

TEST_F(ReadHandleTest, ReadsInPiecesAndThroughAWindow) {
    folder.write("data", counting(200));
    KeldReadFileHandle_File h;
    ASSERT_TRUE(h.open(folder.path("data")));
    EXPECT_EQ(h.size, 200);
    uint8_t buf[32] = {};
    EXPECT_EQ(h.read(buf, 4), 4);
    EXPECT_EQ(h.read(buf + 4, 4), 4);
    EXPECT_EQ(h.read(buf + 8, 8), 8);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(buf[i], i);

    h.setWindow(100, 10);
    EXPECT_EQ(h.fullSize, 200);
    EXPECT_EQ(h.size, 10);
    EXPECT_EQ(h.tell(), 0);
    EXPECT_EQ(h.read(buf, 20), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(buf[i], 100 + i);
    EXPECT_EQ(h.read(buf, 1), 0);  // at the window end

    EXPECT_EQ(h.seek(-2, 2), 0);
    EXPECT_EQ(h.tell(), 8);
    EXPECT_EQ(h.read(buf, 5), 2);
    EXPECT_EQ(buf[0], 108);
    EXPECT_EQ(h.seek(3, 0), 0);
    EXPECT_EQ(h.seek(1, 1), 0);
    EXPECT_EQ(h.tell(), 4);
}

TEST_F(ReadHandleTest, ClosedHandleDoesNothing) {
    KeldReadFileHandle_File h;
    uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_FALSE(h.isOpen());
    EXPECT_EQ(h.read(buf, 4), 0);
    EXPECT_EQ(h.seek(5, 0), 0);
    EXPECT_EQ(h.tell(), 0);
    h.setWindow(1, 2);
    EXPECT_EQ(h.size, 0);
    EXPECT_EQ(buf[0], 9);
    EXPECT_FALSE(h.open(folder.path("missing")));
    EXPECT_FALSE(h.isOpen());
}

TEST_F(ReadHandleTest, FileSchemeOnlyAtTheStart) {
    folder.write("a.bin", "x");
    KeldReadFileHandle_File h;
    EXPECT_TRUE(h.open("file://" + folder.path("a.bin")));
    EXPECT_FALSE(h.open(folder.path("file://a.bin")));
    folder.write("file:/a.bin", "y");  // "file://" in the middle is part of the path
    EXPECT_TRUE(h.open(folder.dir() + "file://a.bin"));
}

TEST_F(ReadHandleTest, LocationsPickTheHandle) {
    folder.write("x", "1");
    File::setDocumentsDirectory(folder.dir());
    std::unique_ptr<IKeldReadFileHandle> docs(KeldReadFileHandle::open("x", 1));
    ASSERT_NE(docs, nullptr);
    EXPECT_TRUE(docs->isOpen());
    std::unique_ptr<IKeldReadFileHandle> missing(KeldReadFileHandle::open("y", 1));
    ASSERT_NE(missing, nullptr);  // returned even though it did not open
    EXPECT_FALSE(missing->isOpen());
    EXPECT_EQ(KeldReadFileHandle::open("x", 3), nullptr);
}

}  // namespace
}  // namespace keld
