#include "engine/files/PngCodec.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/string/Checksum.h"
#include "engine/core/string/Compression.h"
#include "engine/core/os/Log.h"
#include "engine/files/ImageContainer.h"
#include "PngTestFiles.h"
#include "support/LogCapture.h"

// The sanitizers' allocation hook (weak: absent from a plain build).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));
// The sanitizers' count of live heap bytes (weak too).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace keld {
namespace {

struct Decoded {
    int openStatus = 0;
    int status = 0;
    Bytes pixels;
    int colourType = 0;
    int bytesPerPixel = 0;
};

Decoded decodeAll(const Bytes& file) {
    Decoded result;
    PngMemorySource source{file.data(), file.size(), 0};
    PngStream stream;
    result.openStatus = stream.openReader(pngReadFromMemory, &source);
    if (result.openStatus != kPngOk) return result;
    result.pixels.assign(stream.decodedSize(), 0xEE);
    result.status = stream.decode(result.pixels.data(), result.pixels.size());
    result.colourType = stream.colourType;
    result.bytesPerPixel = stream.bytesPerPixel;
    return result;
}

// Flips one byte of the first chunk whose type is `type`, `offset` bytes into its data.
Bytes corruptChunk(Bytes file, const char* type, std::size_t offset) {
    for (std::size_t at = 8; at + 8 <= file.size();) {
        const std::uint32_t length = (file[at] << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (std::string(file.begin() + at + 4, file.begin() + at + 8) == type) {
            file[at + 8 + offset] ^= 0x40;
            return file;
        }
        at += 12 + length;
    }
    ADD_FAILURE() << "no chunk " << type;
    return file;
}

TEST(PngCodecTest, OpenAndDecodeStatuses) {
    const Bytes greyRows = {0, 10, 20, 1, 5, 5};  // 2x2 grey: None, Sub
    const Bytes good = makePng(ihdr(2, 2, 8, 0), greyRows);
    Bytes badLength = good;
    badLength[11] = 14;
    Bytes filterFive = makePng(ihdr(2, 2, 8, 0), {0, 10, 20, 5, 5, 5});
    Bytes truncatedImage(good.begin(), good.begin() + 8 + 25 + 10);
    const Bytes tooLong = makePng(ihdr(2, 2, 8, 0), {0, 10, 20, 1, 5, 5, 0, 1, 2});
    const Bytes tooShort = makePng(ihdr(2, 2, 8, 0), {0, 10, 20});
    const Bytes missingPalette = makePng(ihdr(2, 1, 8, 3), {0, 0, 1});
    const Bytes indexPastPalette = makePng(ihdr(2, 1, 8, 3), {0, 0, 2}, {255, 0, 0, 0, 0, 255});
    const Bytes badPaletteSize = makePng(ihdr(2, 1, 8, 3), {0, 0, 1}, {255, 0, 0, 0});
    Bytes noImage = kPngFileSignature;
    addChunk(noImage, "IHDR", ihdr(1, 1, 8, 0));
    addChunk(noImage, "IEND", {});

    struct Case {
        const char* name;
        Bytes file;
        int openStatus;
        int decodeStatus;
    };
    const std::vector<Case> cases = {
        {"fewer than 8 bytes", Bytes(kPngFileSignature.begin(), kPngFileSignature.begin() + 7), kPngShortHeader, 0},
        {"wrong signature", Bytes(8, 'x'), kPngNotPng, 0},
        {"IHDR cut short", Bytes(good.begin(), good.begin() + 20), kPngShortHeader, 0},
        {"first chunk length not 13", badLength, kPngBadChunk, 0},
        {"IHDR CRC", corruptChunk(good, "IHDR", 3), kPngBadChunk, 0},
        {"interlaced", makePng(ihdr(2, 2, 8, 0, 1), greyRows), kPngUnsupported, 0},
        {"4-bit", makePng(ihdr(2, 2, 4, 0), greyRows), kPngUnsupported, 0},
        {"16-bit palette", makePng(ihdr(2, 2, 16, 3), greyRows), kPngUnsupported, 0},
        {"zero width", makePng(ihdr(0, 2, 8, 0), greyRows), kPngUnsupported, 0},
        {"side too long", makePng(ihdr(1u << 25, 1, 8, 0), greyRows), kPngUnsupported, 0},
        {"image too large", makePng(ihdr(1u << 16, 1u << 16, 16, 6), greyRows), kPngUnsupported, 0},
        {"good", good, kPngOk, kPngOk},
        {"IDAT CRC", corruptChunk(good, "IDAT", 4), kPngOk, kPngBadChunk},
        {"filter type 5", filterFive, kPngOk, kPngBadFilter},
        {"IDAT cut short", truncatedImage, kPngOk, kPngTruncated},
        {"no IEND", Bytes(good.begin(), good.end() - 12), kPngOk, kPngTruncated},
        {"no image data", noImage, kPngOk, kPngTruncated},
        {"stream longer than the image", tooLong, kPngOk, kPngZlibFailed},
        {"stream shorter than the image", tooShort, kPngOk, kPngZlibFailed},
        {"palette missing", missingPalette, kPngOk, kPngBadPalette},
        {"index past the palette", indexPastPalette, kPngOk, kPngBadPalette},
        {"palette not whole entries", badPaletteSize, kPngOk, kPngBadPalette},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decodeAll(c.file);
        EXPECT_EQ(d.openStatus, c.openStatus);
        if (c.openStatus == kPngOk) {
            EXPECT_EQ(d.status, c.decodeStatus);
        }
    }
}

TEST(PngCodecTest, UnsupportedDepthPrintsThreeLineFeeds) {
    std::vector<std::string> lines;
    {
        test::LogCapture log;
        EXPECT_EQ(decodeAll(makePng(ihdr(2, 2, 4, 0), {0, 1})).openStatus, kPngUnsupported);
        lines = log.lines();
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0] + "\n", "\n\n\n");
}

TEST(PngCodecTest, DecodesSamples) {
    struct Case {
        const char* name;
        Bytes file;
        Bytes pixels;
        int colourType;
        int bytesPerPixel;
    };
    const Bytes rgbRows = {1, 10, 20, 30, 1, 2, 3,       // Sub
                           2, 1, 1, 1, 1, 1, 1,          // Up
                           3, 4, 4, 4, 0, 0, 0,          // Average
                           4, 1, 1, 1, 1, 1, 1};         // Paeth
    const Bytes tEXt = [] {
        Bytes b;
        addChunk(b, "tEXt", {'a', 0, 'b'});
        return b;
    }();
    const std::vector<Case> cases = {
        {"16-bit grey sample is swapped", makePng(ihdr(1, 1, 16, 0), {0, 0x12, 0x34}), {0x34, 0x12}, 0, 2},
        {"palette becomes RGB", makePng(ihdr(2, 1, 8, 3), {0, 0, 1}, {255, 0, 0, 0, 0, 255}),
         {255, 0, 0, 0, 0, 255}, 2, 3},
        {"filters", makePng(ihdr(2, 4, 8, 2), rgbRows),
         {10, 20, 30, 11, 22, 33,  //
          11, 21, 31, 12, 23, 34,  //
          9, 14, 19, 10, 18, 26,   //
          10, 15, 20, 11, 19, 27},
         2, 3},
        {"16-bit Sub across pixels", makePng(ihdr(2, 1, 16, 0), {1, 0x01, 0xFF, 0x00, 0x01}), {0xFF, 0x01, 0x00, 0x01},
         0, 2},
        {"chunk between image data and IEND", makePng(ihdr(1, 1, 8, 4), {0, 7, 9}, {}, 1, &tEXt), {7, 9}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decodeAll(c.file);
        ASSERT_EQ(d.openStatus, kPngOk);
        ASSERT_EQ(d.status, kPngOk);
        EXPECT_EQ(d.pixels, c.pixels);
        EXPECT_EQ(d.colourType, c.colourType);
        EXPECT_EQ(d.bytesPerPixel, c.bytesPerPixel);
    }
}

TEST(PngCodecTest, SplitImageDataDecodesLikeOneChunk) {
    Bytes rows;
    for (int y = 0; y < 16; ++y) {
        rows.push_back(std::uint8_t(y % 5));
        for (int x = 0; x < 16 * 4; ++x) rows.push_back(std::uint8_t(x * 7 + y * 13));
    }
    const Decoded one = decodeAll(makePng(ihdr(16, 16, 8, 6), rows));
    ASSERT_EQ(one.status, kPngOk);
    for (int pieces : {2, 5, 40}) {
        SCOPED_TRACE(pieces);
        const Decoded split = decodeAll(makePng(ihdr(16, 16, 8, 6), rows, {}, pieces));
        ASSERT_EQ(split.status, kPngOk);
        EXPECT_EQ(split.pixels, one.pixels);
    }
}

TEST(PngCodecTest, DestinationMustHoldTheImage) {
    const Bytes file = makePng(ihdr(2, 1, 8, 3), {0, 0, 1}, {255, 0, 0, 0, 0, 255});
    PngMemorySource source{file.data(), file.size(), 0};
    PngStream stream;
    ASSERT_EQ(stream.openReader(pngReadFromMemory, &source), kPngOk);
    EXPECT_EQ(stream.decodedSize(), 6u);  // palette pixels count 3 bytes
    Bytes small(5);
    EXPECT_EQ(stream.decode(small.data(), small.size()), kPngNoSource);
    EXPECT_EQ(stream.openReader(nullptr, nullptr), kPngNoSource);
}

TEST(PngCodecTest, EncodeReadsBackTheSamePixels) {
    struct Case {
        std::int32_t width, height;
        bool alpha;
    };
    for (const Case& c : std::vector<Case>{{1, 1, false}, {3, 2, true}, {17, 5, false}}) {
        SCOPED_TRACE(c.width);
        const int channels = c.alpha ? 4 : 3;
        Bytes pixels(std::size_t(c.width) * c.height * channels);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 37 + 1);
        const Bytes png = encodePng(pixels.data(), c.width, c.height, c.alpha);
        ASSERT_GT(png.size(), 8u + 25 + 12 + 12);
        // Signature, IHDR, one IDAT, IEND.
        EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), kPngFileSignature);
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "IDAT");
        EXPECT_EQ(Bytes(png.end() - 12, png.end()), (Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
        const Decoded d = decodeAll(png);
        ASSERT_EQ(d.status, kPngOk);
        EXPECT_EQ(d.colourType, c.alpha ? 6 : 2);
        EXPECT_EQ(d.pixels, pixels);
    }
    EXPECT_TRUE(encodePng(nullptr, 1, 1, false).empty());
    EXPECT_TRUE(encodePng(Bytes(4).data(), 0, 1, true).empty());
}

TEST(PngCodecTest, AWrittenFileHoldsTheEncodedPicture) {
    const Bytes pixels{10, 20, 30, 255, 40, 50, 60, 128};
    const std::string path = ::testing::TempDir() + "png_codec_written.png";
    ASSERT_TRUE(writePngFile(path, pixels.data(), 2, 1));
    Bytes file;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(in)) != EOF;) file.push_back(std::uint8_t(c));
        std::fclose(in);
    }
    std::remove(path.c_str());
    EXPECT_EQ(file, encodePng(pixels.data(), 2, 1, true));
    EXPECT_FALSE(writePngFile(::testing::TempDir() + "no_such_folder/x.png", pixels.data(), 2, 1));
    EXPECT_FALSE(writePngFile(path, pixels.data(), 0, 1)) << "nothing to encode";
}

TEST(PngCodecTest, WriterReportsAShortSink) {
    PngStream stream;
    EXPECT_EQ(stream.openWriter(nullptr, nullptr), kPngNoSource);
    ASSERT_EQ(stream.openWriter([](const void*, std::int32_t, std::int32_t, void*) { return std::int32_t(0); }, nullptr),
              kPngOk);
    const Bytes pixel = {1, 2, 3};
    EXPECT_EQ(stream.write(1, 1, 8, 2, pixel.data()), kPngTruncated);
}

TEST(PngCodecTest, ReadsAndWritesStdioStreams) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const Bytes pixels = {9, 8, 7, 6};
    PngStream writer;
    ASSERT_EQ(writer.openWriter(nullptr, file), kPngOk);
    ASSERT_EQ(writer.write(2, 1, 8, 4, pixels.data()), kPngOk);
    std::rewind(file);
    PngStream reader;
    ASSERT_EQ(reader.openReader(nullptr, file), kPngOk);
    Bytes out(reader.decodedSize());
    EXPECT_EQ(reader.decode(out.data(), out.size()), kPngOk);
    EXPECT_EQ(out, pixels);
    std::fclose(file);
}

TEST(PngCodecTest, AllocatorPairServesTheCodec) {
    static int allocations = 0;
    static int releases = 0;
    allocations = releases = 0;
    setPngAllocator(
        [](std::size_t n) -> void* {
            ++allocations;
            return std::malloc(n);
        },
        [](void* p) {
            ++releases;
            std::free(p);
        });
    const Decoded d = decodeAll(makePng(ihdr(2, 1, 8, 3), {0, 0, 1}, {255, 0, 0, 0, 0, 255}));
    setPngAllocator(nullptr, nullptr);
    EXPECT_EQ(d.status, kPngOk);
    EXPECT_GT(allocations, 0);
    EXPECT_EQ(allocations, releases);
}

// Address space for a destination the size a header promises, paid for only
// where written (so a test can offer it without taking the memory).
struct ReservedBytes {
    explicit ReservedBytes(std::size_t n) : size(n) {
        void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        bytes = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
    }
    ~ReservedBytes() {
        if (bytes) munmap(bytes, size);
    }
    std::uint8_t* bytes;
    std::size_t size;
};

std::atomic<std::size_t> largestRequest{0};
std::atomic<int> bigRequests{0};  // of more than 64 KB

void noteRequest(std::size_t n) {
    if (n > (64u << 10)) bigRequests.fetch_add(1);
    std::size_t seen = largestRequest.load();
    while (n > seen && !largestRequest.compare_exchange_weak(seen, n)) {
    }
}

// A PNG allocator pair that notes the largest request and refuses big ones
// (so a test of the bound never takes the memory even when the bound fails).
void useRecordingAllocator() {
    largestRequest = 0;
    bigRequests = 0;
    setPngAllocator(
        [](std::size_t n) -> void* {
            noteRequest(n);
            return n > (64u << 20) ? nullptr : std::malloc(n);
        },
        [](void* p) { std::free(p); });
}

TEST(PngCodecTest, ReservesNoMoreThanTheDataCanFill) {
    // 69 bytes whose header promises a picture of about 1 GB.
    const Bytes file = makePng(ihdr(16000, 16000, 8, 6), Bytes(8, 0));
    ASSERT_LT(file.size(), 80u);
    PngMemorySource source{file.data(), file.size(), 0};
    PngStream stream;
    ASSERT_EQ(stream.openReader(pngReadFromMemory, &source), kPngOk);
    ReservedBytes destination(std::size_t(stream.decodedSize()));
    ASSERT_NE(destination.bytes, nullptr);
    useRecordingAllocator();
    const int status = stream.decode(destination.bytes, destination.size);
    setPngAllocator(nullptr, nullptr);
    EXPECT_EQ(status, kPngZlibFailed);  // the data runs out long before the picture
    EXPECT_LE(largestRequest.load(), std::size_t(1) << 20);
}

// Filtered rows of an RGBA picture with some structure in it.
Bytes patternRows(std::uint32_t width, std::uint32_t height) {
    Bytes rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows.push_back(std::uint8_t(y % 5));
        for (std::uint32_t x = 0; x < width * 4; ++x) rows.push_back(std::uint8_t((x / 97 + y / 101) & 3));
    }
    return rows;
}

TEST(PngCodecTest, ImageDataIsRebuiltThroughAFewRows) {
    // Image data in many small chunks, decoded through the allocator pair and
    // into a growing vector: the same pixels as from one chunk, and the codec's
    // own blocks hold a few rows (the window grows with the data where rows are
    // long), never the image.
    struct Case {
        const char* name;
        std::uint32_t width, height;
    };
    const std::vector<Case> cases = {
        {"many short rows", 600, 600},
        {"rows longer than the window", 40000, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes rows = patternRows(c.width, c.height);
        const Decoded whole = decodeAll(makePng(ihdr(c.width, c.height, 8, 6), rows));
        ASSERT_EQ(whole.status, kPngOk);
        const Bytes split = makePng(ihdr(c.width, c.height, 8, 6), rows, {}, 60);
        useRecordingAllocator();
        const Decoded pooled = decodeAll(split);
        setPngAllocator(nullptr, nullptr);
        ASSERT_EQ(pooled.status, kPngOk);
        EXPECT_EQ(pooled.pixels, whole.pixels);
        const std::size_t stride = std::size_t(c.width) * 4 + 1;
        EXPECT_LE(largestRequest.load(), std::max<std::size_t>(64u << 10, stride));

        PngMemorySource source{split.data(), split.size(), 0};
        PngStream stream;
        ASSERT_EQ(stream.openReader(pngReadFromMemory, &source), kPngOk);
        Bytes grown;
        EXPECT_EQ(stream.decode(grown), kPngOk);
        EXPECT_EQ(grown, whole.pixels);
    }
}

// Notes heap requests while `recordingHeap` is on, through the sanitizers'
// hook; false where there is no such hook (a plain build).
std::atomic<bool> recordingHeap{false};
std::atomic<std::size_t> peakHeap{0};  // most live heap bytes seen while recording

void notePeakHeap() {
    if (!__sanitizer_get_current_allocated_bytes) return;
    const std::size_t now = __sanitizer_get_current_allocated_bytes();
    std::size_t seen = peakHeap.load();
    while (now > seen && !peakHeap.compare_exchange_weak(seen, now)) {
    }
}

bool heapHookInstalled() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                  __sanitizer_install_malloc_and_free_hooks(
                                      [](const volatile void*, std::size_t n) {
                                          if (!recordingHeap.load(std::memory_order_relaxed)) return;
                                          noteRequest(n);
                                          notePeakHeap();
                                      },
                                      [](const volatile void*) {}) != 0;
    return installed;
}

// Largest heap block requested while `work` runs.
std::size_t largestHeapBlockDuring(const std::function<void()>& work) {
    largestRequest = 0;
    recordingHeap = true;
    work();
    recordingHeap = false;
    return largestRequest.load();
}

// The zlib stream of `zeros` zero bytes, made without holding them.
Bytes zeroStream(std::size_t zeros) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_RLE);
    const Bytes input(1 << 20, 0);
    Bytes out;
    std::uint8_t buffer[1 << 16];
    for (;;) {
        if (z.avail_in == 0 && zeros > 0) {
            const std::size_t n = std::min<std::size_t>(zeros, input.size());
            z.next_in = const_cast<Bytef*>(input.data());
            z.avail_in = uInt(n);
            zeros -= n;
        }
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        const int result = deflate(&z, zeros == 0 ? Z_FINISH : Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        if (result == Z_STREAM_END) break;
    }
    deflateEnd(&z);
    return out;
}

TEST(PngCodecTest, PictureDecodingRefusesBeforeAllocatingTheHeadersSize) {
    if (!heapHookInstalled()) GTEST_SKIP() << "needs the sanitizers' allocation hook";
    // A 69-byte file promising about 1 GB of RGBA.
    const Bytes tiny = makePng(ihdr(16000, 16000, 8, 6), Bytes(8, 0));
    bool refused = false;
    EXPECT_LE(largestHeapBlockDuring([&] { refused = decodePngImage(tiny.data(), std::int64_t(tiny.size())).empty(); }),
              std::size_t(8) << 20);
    EXPECT_TRUE(refused);

    // Real data for a few rows of that picture: the rows decoded so far are
    // held, not the picture the header promises.
    const Bytes fewRows = makePng(ihdr(16000, 16000, 8, 6), Bytes(std::size_t(4) * (16000 * 4 + 1), 0));
    refused = false;
    EXPECT_LE(
        largestHeapBlockDuring([&] { refused = decodePngImage(fewRows.data(), std::int64_t(fewRows.size())).empty(); }),
        std::size_t(8) << 20);
    EXPECT_TRUE(refused);

    // Real data of a grey picture whose rows fit the codec's limit but whose
    // padded picture does not (33 pixels pad to 64): refused before inflating.
    const std::uint32_t width = 33;
    const std::uint32_t height = 11200000;
    Bytes bomb = kPngFileSignature;
    addChunk(bomb, "IHDR", ihdr(width, height, 8, 0));
    addChunk(bomb, "IDAT", zeroStream(std::size_t(height) * (width + 1)));
    addChunk(bomb, "IEND", {});
    EXPECT_LT(bomb.size(), std::size_t(2) << 20);
    refused = false;
    EXPECT_LE(largestHeapBlockDuring([&] { refused = decodePngImage(bomb.data(), std::int64_t(bomb.size())).empty(); }),
              std::size_t(8) << 20);
    EXPECT_TRUE(refused);
}

// Whether `work` succeeds with at most `allowance` bytes more than the test
// holds already; `used` gets what it took where that can be seen. The
// sanitizers' shadow memory rules out a limit on the address space, so there
// the heap's live bytes are followed through the allocation hook; elsewhere a
// child process runs `work` under an address space limit.
bool succeedsWithin(std::size_t allowance, const std::function<bool()>& work, std::size_t& used) {
    used = 0;
    if (heapHookInstalled() && __sanitizer_get_current_allocated_bytes) {
        const std::size_t before = __sanitizer_get_current_allocated_bytes();
        peakHeap = before;
        recordingHeap = true;
        const bool ok = work();
        recordingHeap = false;
        notePeakHeap();
        used = peakHeap.load() - before;
        return ok && used <= allowance;
    }
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        unsigned long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        const bool known = statm && std::fscanf(statm, "%lu", &pages) == 1;
        if (statm) std::fclose(statm);
        const rlimit limit{pages * std::size_t(sysconf(_SC_PAGESIZE)) + allowance,
                           pages * std::size_t(sysconf(_SC_PAGESIZE)) + allowance};
        bool ok = known && setrlimit(RLIMIT_AS, &limit) == 0;
        try {
            ok = ok && work();
        } catch (...) {
            ok = false;
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An all-zero grey picture whose image data comes in chunks of at most `piece` bytes.
Bytes zeroPicture(std::uint32_t width, std::uint32_t height, std::size_t piece) {
    Bytes file = kPngFileSignature;
    addChunk(file, "IHDR", ihdr(width, height, 8, 0));
    const Bytes stream = zeroStream(std::size_t(height) * (width + 1));
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        addChunk(file, "IDAT", Bytes(stream.begin() + at, stream.begin() + std::min(stream.size() - at, piece) + at));
    }
    addChunk(file, "IEND", {});
    return file;
}

TEST(PngCodecTest, LargePictureTakesLittleMoreThanItsDestination) {
    // 128 MB of zeros in about 130 KB of file: decoding takes the picture and
    // a few rows, never the inflated image data beside it.
    const std::uint32_t width = 8192;
    const std::uint32_t height = 16384;
    const std::size_t picture = std::size_t(width) * height;
    struct Case {
        const char* name;
        std::size_t piece;
        bool intoVector;
    };
    const std::vector<Case> cases = {
        {"into the caller's bytes, data in 8 KB chunks", 8192, false},
        {"into a vector, data in one chunk", SIZE_MAX, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = zeroPicture(width, height, c.piece);
        ASSERT_LT(file.size(), std::size_t(1) << 20);
        std::size_t used = 0;
        const bool fits = succeedsWithin(
            picture + (std::size_t(64) << 20),
            [&] {
                PngMemorySource source{file.data(), file.size(), 0};
                PngStream stream;
                if (stream.openReader(pngReadFromMemory, &source) != kPngOk) return false;
                Bytes grown;
                std::unique_ptr<std::uint8_t[]> given;
                std::uint8_t* pixels = nullptr;
                if (c.intoVector) {
                    if (stream.decode(grown) != kPngOk || grown.size() != picture) return false;
                    pixels = grown.data();
                } else {
                    given.reset(new std::uint8_t[picture]);
                    std::memset(given.get(), 0xEE, picture);
                    if (stream.decode(given.get(), picture) != kPngOk) return false;
                    pixels = given.get();
                }
                // Every byte equal to the next one and the first zero: all zeros.
                return pixels[0] == 0 && std::memcmp(pixels, pixels + 1, picture - 1) == 0;
            },
            used);
        EXPECT_TRUE(fits) << "a picture of " << (picture >> 20) << " MB did not decode within 64 MB more"
                          << (used ? " (it took " + std::to_string(used >> 20) + " MB)" : std::string());
    }
}

}  // namespace
}  // namespace keld
