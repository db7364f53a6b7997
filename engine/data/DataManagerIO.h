#pragma once
// Where the save store keeps its encoded save and its secure values. The
// base class is the do-nothing storage installed until a platform installs
// its own. The store calls these from the game thread or its save thread,
// one call at a time.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/string/FileBuffer.h"

namespace keld {

class IDataManagerIO {
public:
    virtual ~IDataManagerIO() = default;

    // True when a save is kept.
    virtual bool hasStoredData() { return false; }
    // Stores the encoded save (base64 text). True once it is safely kept; on
    // false the previous save must still be there.
    virtual bool write(std::string_view blob) { return false; }
    // The kept save exactly as written; no buffer when nothing valid is kept.
    virtual FileBuffer read() { return {}; }
    virtual bool hasFreeSpace(double bytes) { return true; }
    virtual void setSecureValue(const std::string& key, const std::string& value) {}
    // Clears `value` when the key has none.
    virtual void getSecureValue(const std::string& key, std::string& value) { value.clear(); }
    virtual void deleteSecureValue(const std::string& key) {}
};

}  // namespace keld
