// Bytes from another device as the cloud document, loaded through the
// transfer on a store holding a known save: the local save is either
// replaced by a save that decodes or left byte for byte as it was, and a
// replaced one is put back for the next input.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/data/DataManager.h"
#include "engine/data/SaveFormat.h"
#include "fuzz/FuzzTarget.h"
#include "platform/linux/cloud/CloudDocument.h"
#include "platform/linux/cloud/LocalCloud.h"

namespace {

namespace fs = std::filesystem;
using keld::linux_platform::CloudDocument;
using keld::linux_platform::LocalCloud;

struct TransferFuzzRig {
    fs::path root;
    fs::path documents;
    fs::path cloudFolder;
    std::string knownSave;
    std::unique_ptr<LocalCloud> cloud;

    TransferFuzzRig() {
        root = keld::fuzz::scratchFolder("keld_fuzz_transfer");
        documents = root / "documents";
        cloudFolder = root / "account" / "cloud" / "Documents";
        fs::create_directories(documents);
        fs::create_directories(cloudFolder);
        keld::DataManager::setBackgroundSave(false);
        keld::DataManager::installFileStorage(documents.string());
        keld::DataManager::setValue("gold", "12", "Keld.Player");
        knownSave = storedSave();
        if (knownSave.empty()) std::abort();
        LocalCloud::setDeviceName("A");
        cloud = std::make_unique<LocalCloud>((root / "account").string(), documents.string());
        // Available without the look-up thread: the folder is there.
        cloud->initWithUrl(true);
        cloud->loadRequested = false;
    }
    std::string storedSave() const {
        std::ifstream in(documents / "data.rk", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TransferFuzzRig& transferFuzzRig() {
    static TransferFuzzRig* const rig = new TransferFuzzRig();
    return *rig;
}

}  // namespace

KELD_FUZZ_TARGET(cloud_transfer)(const uint8_t* data, size_t size) {
    TransferFuzzRig& rig = transferFuzzRig();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(rig.cloudFolder / CloudDocument::kFileName, std::ios::binary | std::ios::trunc) << bytes;
    // The document found again and opened, as after the player's yes.
    rig.cloud->loadDataFromCloud();
    rig.cloud->onMainThreadUpdate();
    if (!rig.cloud->hasDocument()) std::abort();
    rig.cloud->transferFromDocToDataManager();

    const std::string after = rig.storedSave();
    const bool decodes = keld::isValidSave(CloudDocument::saveDataOf(bytes, true));
    if (after != rig.knownSave) {
        if (!decodes || !keld::isValidSave(after)) std::abort();
        if (!keld::DataManager::loadFromBuffer(rig.knownSave.data(), rig.knownSave.size(), true)) std::abort();
        if (rig.storedSave() != rig.knownSave) std::abort();
    } else if (decodes && keld::DataManager::getValue("gold", "Keld.Player") != "12") {
        // Same bytes on disk, other values in memory: the two disagree.
        std::abort();
    }
    rig.cloud->transferDone = false;
    return 0;
}
