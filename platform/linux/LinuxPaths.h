#pragma once
// Where the program finds its bundle and keeps its documents on Linux, and the
// random install id that stands in for a device identifier.

#include <string>
#include <string_view>

namespace keld::linux_platform {

// The folder of the running program, with a trailing "/"; "" when unknown.
std::string programDirectory();
// The "resources" folder beside the program.
std::string defaultBundlePath();
// $XDG_DATA_HOME/skarnveld/ (an absolute XDG_DATA_HOME only), else
// $HOME/.local/share/skarnveld/; "" when neither is known.
std::string defaultDocumentsPath();
// What the platform keeps for the user outside the application and across
// devices (purchases, cloud saves, secure values):
// $XDG_DATA_HOME/skarnveld-account/ (absolute only), else
// $HOME/.local/share/skarnveld-account/; "" when neither is known.
std::string defaultAccountPath();

// Creates the folder and its missing parents, new ones with mode 0700. True
// when it exists as a folder afterwards.
bool makePrivateDirectory(const std::string& path);
// Why the program cannot keep files in the folder (the system's reason: it
// is missing, not a folder, or not readable, writable and searchable); ""
// when it can.
std::string folderProblem(const std::string& path);
// Why a file cannot be written at the path (the system's reason), found by
// opening it for writing without truncating it (a file made for the check is
// removed again); "" when it can.
std::string outputFileProblem(const std::string& path);

// The install id kept in the folder ("install_id"): a random version-4 UUID
// made on first use and written atomically. Never derived from the hardware.
// "" when the folder cannot be written and no id was stored.
std::string loadOrCreateInstallId(const std::string& folder);
// Whether a text has the form of a UUID (8-4-4-4-12 lower-case hex digits).
bool isUuidText(const std::string& text);

}  // namespace keld::linux_platform
