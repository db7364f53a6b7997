#include "engine/files/TextureVariants.h"

#include "engine/core/os/Log.h"
#include "engine/core/string/PathNames.h"
#include "engine/core/string/Strings.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/files/ResourceVariants.h"

namespace keld {

const char* const textureFileSuffixes[kTextureFileFormatCount] = {".dxt5.dds", ".atc.ktx", ".astc.ktx", ".pvr",
                                                                 ".etc.ktx",  ".etc2.ktx", ".bc7.ktx",  ".ktx"};

namespace {

TextureFormatProbe& probeState() {
    static TextureFormatProbe probe;
    return probe;
}

std::int32_t compressionOf(std::int32_t format) { return format == kTextureFileKtx ? -1 : 1; }

// The bundle name a format's variants are grouped under: base + ".ktx" for
// plain KTX, base + ".pvr" for PVR, base + ".pvr" + suffix for the others.
std::string candidateName(const std::string& base, std::int32_t format) {
    if (format == kTextureFileKtx) return base + ".ktx";
    if (format == kTextureFilePvr) return base + ".pvr";
    return base + ".pvr" + textureFileSuffixes[format];
}

void chooseAbsolutePath(const std::string& name, TextureLoadOptions& options) {
    options.path = name;
    options.location = kLocationAbsolute;
    if (endsWith(name, ".ktx")) {
        options.format = kTextureFileKtx;
        options.isKtx = true;
    }
    // Absolute DDS paths end with ".dxt.dds", unlike bundle variants.
    static const std::pair<const char*, std::int32_t> kSuffixes[] = {
        {".etc.ktx", kTextureFileEtc1}, {".etc2.ktx", kTextureFileEtc2}, {".dxt.dds", kTextureFileDxt},
        {".atc.ktx", kTextureFileAtc},  {".pvr", kTextureFilePvr},       {".astc.ktx", kTextureFileAstc},
        {".bc7.ktx", kTextureFileBc7}};
    for (const auto& [suffix, format] : kSuffixes) {
        if (endsWith(name, suffix)) {
            options.format = format;
            break;
        }
    }
    options.tags = File::tagsInName(name);
    options.compression = compressionOf(options.format);
}

}  // namespace

TextureFormatProbe probeBundleFormats(const std::set<std::string>& names, const DriverTextureFormats& driver) {
    TextureFormatProbe probe;
    probe.done = true;
    for (const std::string& name : names) {
        for (std::int32_t format = 0; format < kTextureFileFormatCount; ++format) {
            if (probe.present[format] || !endsWith(name, textureFileSuffixes[format])) continue;
            probe.present[format] = true;
            break;
        }
    }

    // Higher priority is tried first; -1 is never tried.
    std::array<std::int32_t, kTextureFileFormatCount> priority{-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t next = 0;
    if (probe.present[kTextureFilePvr]) priority[kTextureFilePvr] = next++;
    if (probe.present[kTextureFileKtx]) priority[kTextureFileKtx] = next++;
    const std::pair<std::int32_t, bool> sampled[] = {
        {kTextureFileEtc1, driver.etc1}, {kTextureFileDxt, driver.s3tc},  {kTextureFileAtc, driver.atc},
        {kTextureFileEtc2, driver.etc2}, {kTextureFilePvr, driver.pvrtc}, {kTextureFileBc7, driver.bptc},
        {kTextureFileAstc, driver.astc}};
    for (const auto& [format, sampleable] : sampled)
        if (probe.present[format] && sampleable) priority[format] = next++;
    for (std::int32_t& slot : probe.order) {
        std::int32_t best = -1;
        for (std::int32_t format = 0; format < kTextureFileFormatCount; ++format)
            if (priority[format] >= 0 && (best < 0 || priority[format] > priority[best])) best = format;
        if (best < 0) break;
        slot = best;
        priority[best] = -1;
    }

    const auto& p = probe.present;
    probe.compressedFilesPresent = p[kTextureFileKtx] || p[kTextureFileBc7] || p[kTextureFileEtc2] ||
                                   p[kTextureFilePvr] || p[kTextureFileAstc] || p[kTextureFileAtc] ||
                                   p[kTextureFileDxt];
    probe.compressedFormatSampleable = driver.astc || driver.pvrtc || driver.atc || driver.s3tc || driver.etc2;
    return probe;
}

bool probeTextureFormats(const DriverTextureFormats& driver) {
    TextureFormatProbe& probe = probeState();
    if (probe.done) return true;
    if (File::bundleIndex().empty()) {
        // Nothing to probe and nothing to load: said once, and every load
        // then finds no file.
        KELD_LOG_ERROR("the bundle index is empty: no resources under \"%s\"", File::resourceRoot().c_str());
        probe = probeBundleFormats({}, driver);
        return false;
    }
    probe = probeBundleFormats(File::bundleIndex(), driver);
    return true;
}

const TextureFormatProbe& textureFormatProbe() { return probeState(); }

void resetTextureFormatProbe() { probeState() = TextureFormatProbe{}; }

bool compressedTexturesUnusable() {
    const TextureFormatProbe& probe = probeState();
    return !probe.compressedFilesPresent || !probe.compressedFormatSampleable;
}

std::string textureFormatReport() {
    static const std::pair<std::int32_t, const char*> kNames[] = {
        {kTextureFileBc7, "bc7 "},  {kTextureFileAstc, "astc "}, {kTextureFilePvr, "pvr "}, {kTextureFileEtc2, "etc2 "},
        {kTextureFileAtc, "atc "}, {kTextureFileDxt, "dxt "},   {kTextureFileEtc1, "etc1 "}};
    std::string report;
    for (const auto& [format, text] : kNames)
        if (probeState().present[format]) report += text;
    return report;
}

void chooseFileVariant(const std::string& name, std::int32_t wantedTags, TextureLoadOptions& options) {
    options = TextureLoadOptions{};
    if (isAbsolutePath(name)) {
        chooseAbsolutePath(name, options);
        return;
    }
    const std::string base = fileNameWithoutExtension(name);
    for (std::int32_t format : probeState().order) {
        if (format < 0) break;
        const char* suffix = textureFileSuffixes[format];
        std::string file = File::findTaggedVariant(candidateName(base, format), wantedTags, &options.tags, suffix);
        if (!File::isBundleResource(file)) continue;
        options.format = format;
        options.compression = compressionOf(format);
        options.isKtx = endsWith(file, ".ktx");
        options.path = std::move(file);
        return;
    }
    std::string file = File::findTaggedVariant(base + ".jpg", wantedTags, &options.tags);
    if (!File::isBundleResource(file)) file = File::findTaggedVariant(base + ".png", wantedTags, &options.tags);
    if (File::isBundleResource(file)) options.path = std::move(file);
}

bool isCubeMapName(const std::string& name) {
    constexpr std::int32_t kFaceTags =
        File::kTagCtu | File::kTagCtd | File::kTagCtl | File::kTagCtr | File::kTagCtf | File::kTagCtb;
    if (File::tagsInName(name) & kFaceTags) return false;
    TextureLoadOptions options;
    chooseFileVariant(name, File::kTagCtu, options);
    return (options.tags & File::kTagCtu) != 0;
}

}  // namespace keld
