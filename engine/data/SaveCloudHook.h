#pragma once
// The save store's way to the cloud service, which lives above it: the
// service installs the hook; without one the store keeps its files local.

#include <string>

namespace keld {

class SaveCloudHook {
public:
    virtual ~SaveCloudHook() = default;
    // A file written with cloud sync asked for: copied after each cloud save.
    virtual void addCloudFile(const std::string& name) = 0;
    // A file written without it: no longer copied.
    virtual void removeCloudFile(const std::string& name) = 0;
    // The file's cloud copy deleted; whether it was.
    virtual bool eraseFileFromCloud(const std::string& name) = 0;
};

// Not owned; null removes it. The installer outlives its use.
void setSaveCloudHook(SaveCloudHook* hook);
SaveCloudHook* saveCloudHook();

}  // namespace keld
