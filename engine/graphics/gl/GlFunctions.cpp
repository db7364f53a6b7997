#include "engine/graphics/gl/GlFunctions.h"

namespace keld {

namespace {

constexpr GlFunctionInfo kInfo[] = {
#define KELD_GL_FUNCTION_INFO(name, type, version, extension, kinds) {#name, version, extension, kinds},
    KELD_GL_FUNCTIONS(KELD_GL_FUNCTION_INFO)
#undef KELD_GL_FUNCTION_INFO
};
static_assert(sizeof kInfo / sizeof kInfo[0] == kGlFunctionCount);

}  // namespace

const GlFunctionInfo& glFunctionInfo(GlFunctionId id) { return kInfo[static_cast<int>(id)]; }

GlFunctions& gl() {
    static GlFunctions table;
    return table;
}

void loadGlFunctions(GlProcLoader load, GlFunctions& table) {
#define KELD_GL_FUNCTION_LOAD(name, type, ...) table.name = reinterpret_cast<type>(load(#name));
    KELD_GL_FUNCTIONS(KELD_GL_FUNCTION_LOAD)
#undef KELD_GL_FUNCTION_LOAD
}

std::vector<std::string> missingGlFunctions(const GlFunctions& table, int version) {
    std::vector<std::string> missing;
#define KELD_GL_FUNCTION_CHECK(name, type, since, ...) \
    if (kInfo[int(GlFunctionId::name)].extension == nullptr && (since) <= version && !table.name) \
        missing.push_back(#name);
    KELD_GL_FUNCTIONS(KELD_GL_FUNCTION_CHECK)
#undef KELD_GL_FUNCTION_CHECK
    return missing;
}

}  // namespace keld
