#include "engine/files/KeldWriteFile.h"

#include <gtest/gtest.h>

#include <string>

#include "FileTestSupport.h"
#include "engine/files/File.h"
#include "engine/files/PictureWriter.h"

namespace keld {
namespace {

using test::FileStateTest;
using test::readBytes;
using test::TempFolder;

class KeldWriteFileTest : public FileStateTest {
protected:
    TempFolder folder;
};

TEST_F(KeldWriteFileTest, ValuesInFileOrder) {
    struct Case {
        const char* what;
        void (*write)(KeldWriteFile&);
        std::string bytes;
    };
    const Case cases[] = {
        {"int 1", [](KeldWriteFile& f) { f.writeInt(1); }, std::string("\x01\x00\x00\x00", 4)},
        {"int -2", [](KeldWriteFile& f) { f.writeInt(-2); }, std::string("\xFE\xFF\xFF\xFF", 4)},
        {"float 1", [](KeldWriteFile& f) { f.writeFloat(1.0f); }, std::string("\x00\x00\x80\x3F", 4)},
        {"string abc", [](KeldWriteFile& f) { f.writeString("abc"); }, std::string("abc\0", 4)},
        {"empty string", [](KeldWriteFile& f) { f.writeString(""); }, std::string("\0", 1)},
        {"byte", [](KeldWriteFile& f) { f.writeByte(0xAB); }, "\xAB"},
        {"raw", [](KeldWriteFile& f) { f.write("xyz", 3); }, "xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeldWriteFile f(folder.path("v"), 2, false);
        ASSERT_FALSE(f.failed);
        c.write(f);
        EXPECT_TRUE(f.close());
        EXPECT_EQ(readBytes(folder.path("v")), c.bytes);
    }
}

TEST_F(KeldWriteFileTest, TruncateOrAppend) {
    folder.write("f", "old");
    {
        KeldWriteFile f(folder.path("f"), 2, true);
        EXPECT_EQ(f.write("+new", 4), 1);
    }
    EXPECT_EQ(readBytes(folder.path("f")), "old+new");
    {
        KeldWriteFile f(folder.path("f"), 2, false);
        f.write("x", 1);
    }
    EXPECT_EQ(readBytes(folder.path("f")), "x");
}

TEST_F(KeldWriteFileTest, LocationsAndFailedOpens) {
    TempFolder documents;
    File::setDocumentsDirectory(documents.dir());
    File::setResourceRoot(folder.dir());
    {
        KeldWriteFile docs("d.txt", 1, false);
        EXPECT_FALSE(docs.failed);
        EXPECT_EQ(docs.path, documents.path("d.txt"));
        KeldWriteFile bundle("b.txt", 0, false);
        EXPECT_TRUE(bundle.failed);
    }
    EXPECT_TRUE(File::exists(documents.path("d.txt")));
    EXPECT_FALSE(File::exists(folder.path("b.txt")));

    struct Case {
        std::string path;
        int32_t location;
    };
    const Case cases[] = {{"x.txt", 7}, {"", 1}, {"", 2}, {folder.path("no/dir/x"), 2}, {"x.txt", -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.location));
        KeldWriteFile f(c.path, c.location, false);
        EXPECT_TRUE(f.failed);
        EXPECT_EQ(f.file, nullptr);
        EXPECT_EQ(f.writeInt(1), 0);
        EXPECT_EQ(f.writeString("a"), 0);
        EXPECT_TRUE(f.close());  // nothing was open
    }
    EXPECT_FALSE(File::exists(documents.path("x.txt")));
}

TEST_F(KeldWriteFileTest, CloseReportsLostBytes) {
    KeldWriteFile f;
    EXPECT_TRUE(f.close());
    if (!File::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(f.open("/dev/full", false));
    EXPECT_EQ(f.path, "/dev/full");
    EXPECT_EQ(f.writeInt(7), 1);  // buffered
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.path, "");
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

TEST_F(KeldWriteFileTest, PicturesAreWrittenWhole) {
    const uint8_t rgba[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 0};
    struct Case {
        const char* name;
        int32_t (KeldWriteFile::*write)(const uint8_t*, int32_t, int32_t);
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"p.png", &KeldWriteFile::writePng, encodePngPicture(rgba, 2, 2)},
        {"p.jpg", &KeldWriteFile::writeJpeg, encodeJpeg(rgba, 2, 2, kPictureJpegQuality)},
        {"p.bmp", &KeldWriteFile::writeBmp, encodeBmp(rgba, 2, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.expected.empty());
        KeldWriteFile f(folder.path(c.name), 2, false);
        EXPECT_EQ((f.*c.write)(rgba, 2, 2), 1);
        EXPECT_TRUE(f.close());
        EXPECT_EQ(readBytes(folder.path(c.name)), std::string(c.expected.begin(), c.expected.end()));
    }
    KeldWriteFile bad(folder.path("none.png"), 2, false);
    EXPECT_EQ(bad.writePng(rgba, 0, 2), 0);
}

}  // namespace
}  // namespace keld
