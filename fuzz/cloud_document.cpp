// Bytes from another device as the cloud document, current ("rk.data") and
// old ("app.data"): opened from a file, then the device name and the save
// split off. Nothing past the bytes is read; the split always fits them, and
// rebuilding from it restores a document whose name field was well formed.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/linux/cloud/CloudDocument.h"

namespace {

using keld::linux_platform::CloudDocument;

const std::filesystem::path& cloudFuzzFolder() {
    static const std::filesystem::path folder = [] {
        return std::filesystem::path(keld::fuzz::scratchFolder("keld_fuzz_cloud"));
    }();
    return folder;
}

void checkCloudDocument(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = (cloudFuzzFolder() / name).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CloudDocument document(path);
    if (!document.open()) std::abort();
    if (document.data().size() != size || std::memcmp(document.data().data(), data, size) != 0) std::abort();

    // An exactly sized copy: a read past the bytes is a sanitizer report.
    auto bytes = std::make_unique<char[]>(size ? size : 1);
    if (size) std::memcpy(bytes.get(), data, size);
    const std::string_view view(bytes.get(), size);
    const bool current = document.isCurrentFormat();
    const std::string device = CloudDocument::deviceNameOf(view, current);
    const std::string_view save = CloudDocument::saveDataOf(view, current);
    if (device.size() > CloudDocument::kNameFieldSize || device.find('\0') != std::string::npos) std::abort();
    if (!current) {
        if (!device.empty() || save.size() != size) std::abort();
        return;
    }
    if (size < CloudDocument::kNameFieldSize) {
        if (!device.empty() || !save.empty()) std::abort();
        return;
    }
    if (save.size() != size - CloudDocument::kNameFieldSize) std::abort();
    const std::string rebuilt = CloudDocument::build(true, device, save);
    if (rebuilt.size() != size) std::abort();
    const bool wellFormed = device.size() < CloudDocument::kNameFieldSize &&
                            view.substr(0, CloudDocument::kNameFieldSize).find_first_not_of('\0', device.size()) ==
                                std::string_view::npos;
    if (wellFormed && rebuilt != view) std::abort();
}

}  // namespace

KELD_FUZZ_TARGET(cloud_document)(const uint8_t* data, size_t size) {
    checkCloudDocument("rk.data", data, size);
    checkCloudDocument("app.data", data, size);
    return 0;
}
