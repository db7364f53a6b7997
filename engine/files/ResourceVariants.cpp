#include "engine/files/ResourceVariants.h"

#include <bit>
#include <climits>

#include "engine/files/FileState.h"
#include "engine/core/string/PathNames.h"
#include "engine/core/string/Strings.h"

namespace keld::File {

const char* const kVariantTags[kTagCount] = {"@2x", "@3x", "@4x", "@8x",  "@lq",  "@lr",  "@da",
                                             "@t",  "@ctu", "@ctd", "@ctl", "@ctr", "@ctf", "@ctb"};

void applyVariantOption(int32_t option, bool on) {
    int32_t set = 0;
    int32_t clear = 0;
    switch (option) {
        case 0:
            (on ? set : clear) = kTagLr;
            break;
        case 1:
            (on ? set : clear) = kTagLq;
            break;
        case 2:
            if (on) set = kTag2x;
            else clear = kTag2x | kTag4x | kTag8x;
            break;
        case 3:
            if (on) set = kTag2x | kTag4x;
            else clear = kTag4x;
            break;
        case 4:
            if (on) set = kTag2x | kTag4x | kTag8x;
            else clear = kTag8x;
            break;
        default:
            return;
    }
    defaultVariantTags.fetch_or(set);
    defaultVariantTags.fetch_and(~clear);
}

int32_t augmentedTags(int32_t tags) {
    if (tags & kTag8x) return tags | kTag2x | kTag4x;
    if (tags & kTag4x) return tags | kTag2x;
    return tags;
}

int32_t tagsInName(std::string_view name) {
    int32_t tags = 0;
    for (int bit = 0; bit < kTagCount; ++bit)
        if (name.find(kVariantTags[bit]) != std::string_view::npos) tags |= 1 << bit;
    return tags;
}

std::string tagText(int32_t tags) {
    std::string text;
    for (int bit = 0; bit < kTagCount; ++bit)
        if (tags & (1 << bit)) text += kVariantTags[bit];
    return text;
}

std::string variantBaseName(std::string_view name) {
    std::string base = stripVariantTags(name);
    size_t pvr = base.rfind(".pvr");
    if (pvr != std::string::npos) base.resize(pvr + 4);
    return base;
}

void buildVariantIndex() {
    FileState& state = fileState();
    if (state.variantIndexCurrent) return;
    state.variantIndex.clear();
    for (const std::string& path : state.bundleIndex) {
        std::string file = fileNameOfPath(path);
        state.variantIndex[variantBaseName(file)][tagsInName(file)] = file;
    }
    state.variantIndexCurrent = true;
}

namespace {
int bits(int32_t v) { return std::popcount(static_cast<uint32_t>(v)); }
}  // namespace

std::string findTaggedVariant(const std::string& name, int32_t wantedTags, int32_t* chosen, const char* ending) {
    buildVariantIndex();
    std::string result = name;
    const auto& index = fileState().variantIndex;
    auto entry = index.find(variantBaseName(name));
    if (entry == index.end()) return result;
    bool filter = ending && *ending;
    int best = INT_MIN;
    for (const auto& [tags, file] : entry->second) {
        if (filter && !endsWith(file, ending)) continue;
        int32_t have = augmentedTags(tags);
        int score = bits(wantedTags & have) - bits(wantedTags ^ have);
        if (score > best) {
            best = score;
            result = file;
            if (chosen) *chosen = have;
        }
    }
    return result;
}

bool hasTaggedVariant(const std::string& name, int32_t tags) {
    buildVariantIndex();
    const auto& index = fileState().variantIndex;
    auto entry = index.find(variantBaseName(name));
    if (entry == index.end()) return false;
    for (const auto& [have, file] : entry->second)
        if ((augmentedTags(have) & tags) == tags) return true;
    return false;
}

}  // namespace keld::File
