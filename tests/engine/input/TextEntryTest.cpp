// Text entry: queued on any thread, delivered in order at the next UPDATE,
// listeners dropped when the application is destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/input/TextEntry.h"

namespace keld {
namespace {

std::vector<std::string>& heardTextEntry() {
    static std::vector<std::string> list;
    return list;
}
void onText(Event* event) {
    auto* data = static_cast<DataEvent*>(event);
    heardTextEntry().push_back(std::to_string(data->type) + ":" + data->getString("text") + ":" +
                      std::to_string(data->getInt("esc")));
    // Queued while delivering: waits for the next update.
    if (data->getString("text") == "é") queueTextEntry("later");
}

TEST(TextEntry, QueuedTextArrivesInOrderAtTheNextUpdate) {
    textEntryEvents().clear();
    heardTextEntry().clear();
    textEntryDispatcher().addEventListenerForAll(FunctionFunctor<Event*>(&onText));
    queueTextEntry("é");
    queueTextEntryEscape();
    EXPECT_TRUE(heardTextEntry().empty()) << "nothing before the update";
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    EXPECT_EQ(heardTextEntry(), (std::vector<std::string>{"2:é:0", "1::1"}));
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    EXPECT_EQ(heardTextEntry().back(), "2:later:0");
    EXPECT_EQ(textEntryEvents().queuedCount(), 0);

    GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_DESTROYING);
    queueTextEntry("gone");
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
    EXPECT_EQ(heardTextEntry().size(), 3u) << "no listener after the application went";
    EXPECT_EQ(textEntryEvents().queuedCount(), 0);
}

}  // namespace
}  // namespace keld
