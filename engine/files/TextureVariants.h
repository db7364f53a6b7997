#pragma once
// Texture file variants and device formats. A texture name stands for a
// family of bundle files: compressed variants (name + ".pvr", or ".pvr" plus
// a format suffix such as ".astc.ktx", or ".ktx") and a JPEG or PNG picture,
// each possibly tagged. Once per process the bundle probe notes which
// compressed suffixes the bundle holds and, with what the driver samples,
// turns that into the order in which a load tries the formats; a load then
// takes the first format with a file, falling back to JPEG and PNG.

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "engine/files/TexturePixelFormats.h"

namespace keld {

// `TextureFileFormat`: the kind of a texture file, an index into
// textureFileSuffixes.
inline constexpr std::int32_t kTextureFilePicture = -1;  // ".jpg" or ".png"
inline constexpr std::int32_t kTextureFileDxt = 0;
inline constexpr std::int32_t kTextureFileAtc = 1;
inline constexpr std::int32_t kTextureFileAstc = 2;
inline constexpr std::int32_t kTextureFilePvr = 3;
inline constexpr std::int32_t kTextureFileEtc1 = 4;
inline constexpr std::int32_t kTextureFileEtc2 = 5;
inline constexpr std::int32_t kTextureFileBc7 = 6;
inline constexpr std::int32_t kTextureFileKtx = 7;
inline constexpr int kTextureFileFormatCount = 8;

// ".dxt5.dds", ".atc.ktx", ".astc.ktx", ".pvr", ".etc.ktx", ".etc2.ktx",
// ".bc7.ktx", ".ktx".
extern const char* const textureFileSuffixes[kTextureFileFormatCount];

// The file a load chose for a texture name.
struct TextureLoadOptions {
    std::int32_t tags = 0;  // tag bits of the chosen file
    std::string path;       // empty: nothing to load
    std::int32_t format = kTextureFilePicture;
    std::int32_t location = 0;  // 0 bundle, 2 absolute path
    // For the load log: -1 plain ".ktx", 1 another compressed variant or
    // any absolute path, 0 a picture found by the fallback.
    std::int32_t compression = 0;
    bool isKtx = false;  // path ends with ".ktx"
};

struct TextureFormatProbe {
    bool done = false;
    std::array<bool, kTextureFileFormatCount> present{};
    // The formats to try, best first; the rest -1.
    std::array<std::int32_t, kTextureFileFormatCount> order{-1, -1, -1, -1, -1, -1, -1, -1};
    bool compressedFilesPresent = true;
    bool compressedFormatSampleable = true;
};

// The probe of a list of bundle names with the driver's answers. Each name
// marks at most one format, the first of 0..7 not yet present whose suffix
// ends it (so a first a.pvr.etc.ktx marks etc1 and a later b.pvr.etc.ktx
// marks ktx). Order: astc, bc7, pvr, etc2, atc, dxt, etc1 (each when present
// and sampled), then ktx (when present), then pvr when present but not
// sampled (its levels are decoded in software).
TextureFormatProbe probeBundleFormats(const std::set<std::string>& names, const DriverTextureFormats& driver);

// The bundle probe of this process: the first call probes the bundle index,
// later calls do nothing. An empty index is an error (logged, naming the
// resource root; false): the probe is then done with no format present.
bool probeTextureFormats(const DriverTextureFormats& driver);
const TextureFormatProbe& textureFormatProbe();
// Forgets the probe, so the next probeTextureFormats runs it again.
void resetTextureFormatProbe();

// No compressed files in the bundle, or no compressed format the device
// samples (ASTC, PVRTC, ATC, DXT or ETC2).
bool compressedTexturesUnusable();

// "bc7 ", "astc ", "pvr ", "etc2 ", "atc ", "dxt ", "etc1 ", each when the
// bundle holds that format, in this order; "" for none.
std::string textureFormatReport();

// Fills `options` with the file to load for `name`. An absolute path is
// itself the file (location 2, its format by suffix, its tags as written).
// Otherwise the name's directories and extension are dropped and the probe's
// order is walked: the best-tagged variant of each format that the bundle
// holds wins, else the JPEG, else the PNG, else the path stays empty.
void chooseFileVariant(const std::string& name, std::int32_t wantedTags, TextureLoadOptions& options);

// Whether `name` stands for a cube map of six face files: the name carries
// no face tag and the file chooseFileVariant picks when asked for "@ctu" has
// that tag.
bool isCubeMapName(const std::string& name);

}  // namespace keld
