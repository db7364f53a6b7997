// A lobby room-list update of 100 entries (40 new rooms, 40 changed, 20
// removed) applied by the client to a 1,000-room list, against the same
// name look-ups and property merges over a plain vector of names and
// tables (standard strings, tables held by pointer). The list is rebuilt outside the timing before every update.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "relay/client/Client.h"
#include "relay/client/Player.h"
#include "relay/common/ValueObject.h"

namespace {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;

RC::RelayString roomName(int i) { return RC::RelayString(("room-" + std::to_string(i)).c_str()); }
std::wstring wide(const RC::RelayString& s) { return std::wstring(s.data(), s.length()); }

struct RoomListFixture {
    RC::Hashtable full;    // 1,000 rooms
    RC::Hashtable update;  // 40 new, 40 changed, 20 removed
    std::vector<std::wstring> fullNames, updateNames;

    RoomListFixture() {
        for (int i = 0; i < 1000; ++i) {
            RC::Hashtable room;
            room.put(RC::nByte{255}, RC::nByte{4});
            room.put(RC::nByte{252}, RC::nByte{1});
            room.put("mode", i % 3);
            full.put(roomName(i), room);
            fullNames.push_back(wide(roomName(i)));
        }
        for (int i = 0; i < 40; ++i) {
            RC::Hashtable room;
            room.put(RC::nByte{255}, RC::nByte{2});
            room.put("mode", 1);
            update.put(roomName(1000 + i), room);
            updateNames.push_back(wide(roomName(1000 + i)));
        }
        for (int i = 0; i < 40; ++i) {
            RC::Hashtable room;
            room.put(RC::nByte{252}, RC::nByte{2});
            room.put("mode", 2);
            update.put(roomName(i * 20 + 5), room);
            updateNames.push_back(wide(roomName(i * 20 + 5)));
        }
        for (int i = 0; i < 20; ++i) {
            RC::Hashtable room;
            room.put(RC::nByte{251}, true);
            update.put(roomName(i * 40 + 13), room);
            updateNames.push_back(wide(roomName(i * 40 + 13)));
        }
    }
};

const RoomListFixture& roomListFixture() {
    static const RoomListFixture f;
    return f;
}

RC::EventData eventOf(RC::nByte code, const RC::Hashtable& rooms) {
    RC::EventData::Parameters p;
    p.put(222, RC::Object(RC::ValueObject<RC::Hashtable>(rooms)));
    return RC::EventData(code, p);
}

void BM_RoomListUpdate_Relay(benchmark::State& state) {
    const RoomListFixture& f = roomListFixture();
    LB::Listener listener;
    LB::Client client(listener, "app", "1");
    const RC::EventData full = eventOf(230, f.full);
    const RC::EventData update = eventOf(229, f.update);
    for (auto _ : state) {
        state.PauseTiming();
        client.onEvent(full);
        state.ResumeTiming();
        client.onEvent(update);
        benchmark::DoNotOptimize(client.getRoomList().getSize());
    }
}
BENCHMARK(BM_RoomListUpdate_Relay)->Unit(benchmark::kMicrosecond);

void BM_RoomListUpdate_FlatLoop(benchmark::State& state) {
    const RoomListFixture& f = roomListFixture();
    std::vector<std::wstring> names;
    std::vector<std::unique_ptr<RC::Hashtable>> tables;
    for (auto _ : state) {
        state.PauseTiming();
        names.clear();
        tables.clear();
        for (unsigned int i = 0; i < f.full.getSize(); ++i) {
            names.push_back(f.fullNames[i]);
            tables.push_back(std::make_unique<RC::Hashtable>(*static_cast<const RC::Hashtable*>(f.full[i].getData())));
        }
        state.ResumeTiming();
        for (unsigned int i = 0; i < f.update.getSize(); ++i) {
            const std::wstring& name = f.updateNames[i];
            const auto& props = *static_cast<const RC::Hashtable*>(f.update[i].getData());
            const RC::Object* removedValue = props.lookUp(RC::nByte{251});
            const bool removed = removedValue && *static_cast<const bool*>(removedValue->getData());
            size_t index = 0;
            while (index < names.size() && !(names[index] == name)) ++index;
            if (index == names.size()) {
                if (removed) continue;
                names.push_back(name);
                tables.push_back(std::make_unique<RC::Hashtable>(props));
            } else if (!removed) {
                LB::mergeCustomProperties(*tables[index], props);
            } else {
                names.erase(names.begin() + static_cast<long>(index));
                tables.erase(tables.begin() + static_cast<long>(index));
            }
        }
        benchmark::DoNotOptimize(names.size());
    }
}
BENCHMARK(BM_RoomListUpdate_FlatLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
