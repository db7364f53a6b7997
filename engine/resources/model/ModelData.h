#pragma once
// One model file by name, shared by every object that shows it. A load picks
// the variant file that fits the wanted tags, reads it with its quality
// levels ("mq_", "lq_"), its picking-only version ("hit_") and, for an "@lq"
// variant, the untagged file as the source of skeleton, dummies and timeline;
// uploads them and reads the named animations of the side file. Uses are
// counted; the last release unloads unless the model is persistent.
//
// Models are shared through the cache (the static operations below), which
// owns them; the process-wide events drop, unload and reload them.
// Game-and-render thread only, no lock.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/ResourceFile.h"

namespace keld {

class Data;
class KeldModelCollection;
class ModelUser;

class ModelData : public ResourceFile {
public:
    // The users, chained through their own links.
    struct UserList {
        ModelUser* first = nullptr;
        ModelUser* last = nullptr;
        int32_t count = 0;
    };

    explicit ModelData(std::string name);
    // Unloads and unlinks the users left.
    ~ModelData() override;

    // True when the model loaded now; false for the empty name, a model that
    // is loaded already, a variant file not in the bundle, a name without a
    // model-file extension or a failed read of the main file.
    bool load();
    // Tells the users and listeners, then deletes every collection.
    void unload();
    // One use less; the last release of a model that is not persistent unloads.
    void releaseUse();

    // Appends a user unless it is listed already; removes a listed one.
    void addUser(ModelUser* user);
    void removeUser(ModelUser* user);
    const UserList& users() const { return users_; }

    // Fills animationNames and animationRanges from the "animations" child
    // of a side file, in the byte order of the names.
    void readAnimations(const Data& sideFile);

    // --- Cache: models shared by resource name -----------------------------
    // The cached model (loaded again when it is not), or a new model cached
    // after a successful first load; null for "" and a failed first load.
    static ModelData* getOrLoad(std::string_view name);
    // getOrLoad, then one more use; null for "".
    static ModelData* acquire(std::string_view name);
    // getOrLoad and mark persistent; nothing once quit was requested.
    static ModelData* preload(std::string_view name);
    // A cached, persistent model stops being persistent and unloads when unused.
    static void unpersist(std::string_view name);
    // The cached model of the name, or null; loads nothing.
    static ModelData* find(std::string_view name);
    // The renderer's lighting changed: every cached model's collections take
    // their detail maps back (lighting on) or give them up.
    static void resumeAllGraphics();
    static void suspendAllGraphics();
    // The model an object refers to while it shows nothing: never loaded.
    static ModelData* emptyModel();

    // The collections; each exists only while the model is loaded.
    std::unique_ptr<KeldModelCollection> collection;
    std::unique_ptr<KeldModelCollection> mediumCollection;
    std::unique_ptr<KeldModelCollection> lowCollection;
    std::unique_ptr<KeldModelCollection> hitCollection;
    std::unique_ptr<KeldModelCollection> animationSource;
    // collection, then the medium and low ones that exist.
    int32_t collectionCount = 0;
    std::array<KeldModelCollection*, 4> collections{};
    // Where skeleton, dummies and timeline are read: animationSource or collection.
    KeldModelCollection* animationCollection = nullptr;
    int32_t maxMeshCount = 0;
    std::vector<std::string> animationNames;
    // Per name: (end frame << 16) | (start frame & 0xffff).
    std::vector<int32_t> animationRanges;
    // The variant file chosen at load and its tags.
    std::string fileName;
    int32_t chosenTags = 0;
    bool persistent = false;
    int32_t useCount = 0;
    // 0 for the model-file extensions, else -1.
    int32_t format = -1;

private:
    std::unique_ptr<KeldModelCollection> newCollection(std::string_view prefix) const;

    UserList users_;
};

}  // namespace keld
