#include "engine/files/FileLocations.h"

#include "engine/files/FileState.h"

namespace keld::File {

void setDocumentsDirectory(std::string_view path) {
    std::string& dir = fileState().documentsDirectory;
    dir.assign(path);
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
}

const std::string& documentsDirectory() { return fileState().documentsDirectory; }

const std::string& resourceRoot() { return fileState().resourceRoot; }

bool locationPath(std::string_view name, int32_t location, std::string& out) {
    out.clear();
    switch (location) {
        case kLocationBundle:
            out = fileState().resourceRoot;
            break;
        case kLocationDocuments:
            out = fileState().documentsDirectory;
            break;
        case kLocationAbsolute:
            break;
        default:
            return false;
    }
    out.append(name);
    return true;
}

}  // namespace keld::File
