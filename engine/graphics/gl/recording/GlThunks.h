#pragma once
// Points a function table at a stand-in GL: every entry becomes a plain
// function of the entry's own type that hands its arguments, with the
// function's id, to Dispatch::invoke<Id, Result>(arguments...).

#include <map>
#include <string>

#include "engine/graphics/gl/GlFunctions.h"

namespace keld {

template <GlFunctionId Id>
struct GlFn {};

template <class Dispatch, GlFunctionId Id, class Pointer>
struct GlThunk;

template <class Dispatch, GlFunctionId Id, class R, class... A>
struct GlThunk<Dispatch, Id, R (*)(A...)> {
    static R call(A... args) { return Dispatch::template invoke<Id, R>(args...); }
};

template <class Dispatch>
void installGlThunks(GlFunctions& table) {
#define KELD_GL_THUNK(name, type, ...) table.name = &GlThunk<Dispatch, GlFunctionId::name, type>::call;
    KELD_GL_FUNCTIONS(KELD_GL_THUNK)
#undef KELD_GL_THUNK
}

// Swaps a table's entries for a stand-in's thunks and puts the old entries
// back on restore() or destruction.
class GlTableSwap {
public:
    GlTableSwap() = default;
    GlTableSwap(const GlTableSwap&) = delete;
    GlTableSwap& operator=(const GlTableSwap&) = delete;
    ~GlTableSwap() { restore(); }

    template <class Dispatch>
    void install(GlFunctions& table) {
        restore();
        saved_ = table;
        table_ = &table;
        installGlThunks<Dispatch>(table);
    }
    // False when nothing was installed.
    bool restore() {
        if (!table_) return false;
        *table_ = saved_;
        table_ = nullptr;
        return true;
    }

private:
    GlFunctions* table_ = nullptr;
    GlFunctions saved_;
};

// Uniform and attribute locations for programs whose interface a stand-in GL
// does not know: each new name gets the next location, the same in every
// program, so a back end always finds what it asks for.
class GlLocationsByName {
public:
    GLint find(const std::string& name) {
        auto [it, added] = locations_.emplace(name, GLint(locations_.size()));
        return it->second;
    }

private:
    std::map<std::string, GLint> locations_;
};

}  // namespace keld
