#pragma once
// .keld data files: markup files parsed once and kept for the whole process
// (nodes never move, so callers may key caches by node address), the current
// data file, and look-ups of scenes and objects in it.

#include <string>
#include <string_view>
#include <vector>

namespace keld {

class Data;

// The file that an empty name stands for (".keld" is added).
inline constexpr std::string_view kDefaultDataFileName = "data";
// The key that switches a definition off on this machine's platform.
std::string_view platformKey();

// Makes a data file current: an empty name means the default file, ".keld" is
// appended unless the name ends with it, and the file (in the bundle) is
// parsed once and cached by that name. The file's "version" integer becomes
// the current data-file version. A file that cannot be read or parsed is not
// cached and leaves no current file (null, version 0) under that name.
const Data* loadDataFile(std::string_view name);
// Parses the markup text and keeps it as the data file of that name (".keld"
// appended as loadDataFile does), replacing the file of that name (a current
// one stays current with the new text). False, and nothing kept, when the
// text does not parse. Caches keyed by nodes of a replaced file must be
// emptied first (tests).
bool installDataFile(std::string_view name, std::string_view markup);
// Forgets every data file and leaves no current file; caches keyed by nodes
// of the files must be emptied with it (tests).
void clearDataFiles();

// The current data file, null when none.
const Data* currentDataFile();
std::string currentDataFileName();
int currentDataFileVersion();

// Remembers the current data file and makes it current again when destroyed;
// with a name, loads that file meanwhile.
class ScopedDataFile {
public:
    ScopedDataFile();
    explicit ScopedDataFile(std::string_view name);
    ~ScopedDataFile();
    ScopedDataFile(const ScopedDataFile&) = delete;
    ScopedDataFile& operator=(const ScopedDataFile&) = delete;

private:
    std::string name_;
    const Data* file_;
    int version_;
};

// The element of the current data file's "scenes" whose "name" is the name,
// or null. The second form is the same look-up under the name some callers use.
const Data* findDataFileScene(std::string_view sceneName);
const Data* findDataFileSceneAlt(std::string_view sceneName);
// The element of the scene's "objects" whose "name" is the name, or null.
const Data* findDataFileObject(const Data* scene, std::string_view objectName);
// The scene's "objects" elements whose key has exactly the value text.
std::vector<const Data*> findSceneObjectsByKey(const Data* scene, std::string_view key, std::string_view value);
// True unless the definition has the platform key with an int value of 0.
bool isEnabledOnPlatform(const Data& definition);

}  // namespace keld
