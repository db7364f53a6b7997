#pragma once
// The preprocessor defines of one shader permutation. A state key turns into
// an ordered list of defines through its family's layout table, followed by
// the global defines and SHADER_VERSION; the header text of that list goes in
// front of the permutation's source. Built once per permutation, never per
// draw.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/shader/keys/ShaderStateKey.h"

namespace keld {

struct ShaderDefine {
    const char* name;  // constant text (a layout name or a global's stored copy), never owned
    int32_t value;
};

// The value of the SHADER_VERSION define that ends every list.
inline constexpr int32_t kShaderVersion = 10;

// Defines every generated shader receives after its key's own, in
// registration order. Names are copied, so a caller may register a name
// built on the fly; the copies stay put for the life of the list.
class GlobalShaderDefines {
public:
    GlobalShaderDefines() = default;
    GlobalShaderDefines(const GlobalShaderDefines&) = delete;
    GlobalShaderDefines& operator=(const GlobalShaderDefines&) = delete;

    // Appends; a name registered twice appears twice.
    void add(std::string_view name, int32_t value);
    // Takes every define of the name out again (tests); its text stays.
    void remove(std::string_view name);
    const std::vector<ShaderDefine>& defines() const { return defines_; }

private:
    std::deque<std::string> names_;  // a deque never moves its elements
    std::vector<ShaderDefine> defines_;
};

// The process-wide list, made on first use and never destroyed. Used on the
// game-and-render thread only.
GlobalShaderDefines& globalShaderDefines();
void addGlobalShaderDefine(std::string_view name, int32_t value);

// The key's defines in layout order, then the globals, then SHADER_VERSION.
// Families 0-5 use the general layout, 6 the blur layout, 7 the
// deferred-light layout; 8-15 give no key defines.
std::vector<ShaderDefine> shaderDefinesForState(const ShaderStateKey& key,
                                                const GlobalShaderDefines& globals = globalShaderDefines());

// One "#define NAME VALUE\n" line per define of shaderDefinesForState, and
// nothing else.
std::string shaderDefineHeader(const ShaderStateKey& key, const GlobalShaderDefines& globals = globalShaderDefines());

}  // namespace keld
