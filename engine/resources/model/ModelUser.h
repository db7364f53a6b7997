#pragma once
// What a model resource knows of the objects that show it: each sits in the
// user list of at most one model through its two links, and hears when the
// model's collections arrived or are about to go. Display objects implement it.

namespace keld {

class ModelUser {
public:
    // The model (re)loaded: take its collections.
    virtual void onModelDataLoaded() = 0;
    // The model is unloading: let go of its collections now, they are
    // deleted right after.
    virtual void onModelDataUnloaded() = 0;

    // Links of the model's user list; both null while not listed.
    ModelUser* previousModelUser = nullptr;
    ModelUser* nextModelUser = nullptr;

protected:
    ModelUser() = default;
    ~ModelUser() = default;
};

}  // namespace keld
