#pragma once
// The content names the kind recipes ask for: every name used, by kind
// (the manifest the stand-in content is made from), and the names the bundle
// or the model lacked, each logged once and counted. Game thread only.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace keld {

class UnitContentLog {
public:
    // What a name stands for.
    enum class Kind : int32_t { Model, Point, SubMesh, Variant, Animation, Sound };
    static const char* kindName(Kind kind);

    // A name a recipe used; `where` is the model or body it was looked up
    // on (empty for files). Recorded whether or not it was found.
    static void used(Kind kind, std::string_view where, std::string_view name);
    // The name was not there: counted every time, logged the first time.
    static void missed(Kind kind, std::string_view where, std::string_view name);

    static int32_t missCount();
    // Distinct misses, "kind where name".
    static const std::set<std::string>& misses();
    // Every name used: "where" -> names, by kind.
    using Manifest = std::map<Kind, std::map<std::string, std::set<std::string>>>;
    static const Manifest& manifest();
    // Forgets everything (the logged-once set too).
    static void reset();
};

}  // namespace keld
