#pragma once
// Tagged resource variants: bundle files whose names carry tags such as "@2x"
// or "@lq" before the extension. A name's variants share its base name; the
// variant that best matches a wanted tag set is picked by
// popcount(wanted & have) - popcount(wanted ^ have), ties to the smaller set.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace keld::File {

// Tag bits 0..13, in table order.
constexpr int32_t kTag2x = 1;
constexpr int32_t kTag3x = 2;
constexpr int32_t kTag4x = 4;
constexpr int32_t kTag8x = 8;
constexpr int32_t kTagLq = 16;
constexpr int32_t kTagLr = 32;
constexpr int32_t kTagDa = 64;
constexpr int32_t kTagT = 128;
constexpr int32_t kTagCtu = 256;
constexpr int32_t kTagCtd = 512;
constexpr int32_t kTagCtl = 1024;
constexpr int32_t kTagCtr = 2048;
constexpr int32_t kTagCtf = 4096;
constexpr int32_t kTagCtb = 8192;
constexpr int kTagCount = 14;

// The tag strings, index = bit number.
extern const char* const kVariantTags[kTagCount];

// The tags resource loading asks for unless told otherwise; 0 at start.
inline std::atomic<int32_t> defaultVariantTags{0};

// How the graphics options write defaultVariantTags: option 0 is @lr, 1 @lq,
// 2..4 the display scales @2x, @4x and @8x (switching one on also sets the
// smaller scales it implies). Other options change nothing.
void applyVariantOption(int32_t option, bool on);

// A set plus what its scale implies: @8x adds @2x and @4x; @4x adds @2x.
int32_t augmentedTags(int32_t tags);

// Bit i set for every tag of the table found anywhere in `name` (a plain
// substring test: "@t" is also found in "@tall"); nothing implied is added.
int32_t tagsInName(std::string_view name);

// The set tags concatenated in bit order; "" for 0.
std::string tagText(int32_t tags);

// The name without its tags, cut after its last ".pvr" (sky@ctu.pvr.gz -> sky.pvr).
std::string variantBaseName(std::string_view name);

// Builds the variant index from the bundle index when it is stale.
void buildVariantIndex();

// The best variant of `name` for `wantedTags`, or `name` itself when it has
// none. `chosen`, when given, receives the augmented tags of the file picked.
// A non-empty `ending` admits only files that end with it.
std::string findTaggedVariant(const std::string& name, int32_t wantedTags, int32_t* chosen = nullptr,
                              const char* ending = nullptr);

// Whether some variant's augmented tags contain every bit of `tags`.
bool hasTaggedVariant(const std::string& name, int32_t tags);

}  // namespace keld::File
