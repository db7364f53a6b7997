// Bytes as the game service's records file, "game_service.json" in the
// account folder. A file that cannot be read is kept aside whole as
// ".damaged" and the records start empty; one that is read writes back to
// text that reads again to the same records.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/linux/gameservice/GameServiceRecords.h"

namespace {

using keld::linux_platform::GameServiceRecords;

const std::filesystem::path& recordsFuzzFolder() {
    static const std::filesystem::path folder = [] {
        return std::filesystem::path(keld::fuzz::scratchFolder("keld_fuzz_game_service"));
    }();
    return folder;
}

}  // namespace

KELD_FUZZ_TARGET(game_service_file)(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::filesystem::path file = recordsFuzzFolder() / GameServiceRecords::kFileName;
    const std::filesystem::path damaged = file.string() + GameServiceRecords::kDamagedSuffix;
    std::filesystem::remove(damaged);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    GameServiceRecords records(recordsFuzzFolder().string() + "/");
    if (!records.load()) {
        if (std::filesystem::exists(file) || !records.localPlayerId().empty()) std::abort();
        std::ifstream kept(damaged, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(kept), {});
        if (bytes != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
        return 0;
    }
    const std::string text = records.toJson();
    GameServiceRecords again(recordsFuzzFolder().string() + "/");
    if (!again.parse(text) || again.toJson() != text || again.localPlayerId() != records.localPlayerId()) std::abort();
    return 0;
}
