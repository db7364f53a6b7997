#pragma once
// The free mercenary offer of a campaign battle after a lost main mission:
// a confirmation showing a random troop, built for the local team on "Yes".

#include <cstdint>
#include <vector>

#include "game/windows/kit/SVConfirmWindow.h"

namespace keld {

class Event;

class MercenaryWindow : public SVConfirmWindow {
public:
    static constexpr const char* kTable = "mercenaries";

    struct Offer {
        int32_t unitType;
        float weight;
        int32_t count;
    };
    // The troops on offer after that many main-mission losses.
    static const std::vector<Offer>& offersFor(int32_t losses);

    MercenaryWindow();

    void onOpened() override;
    void onEvent(Event* event) override;
    // The build when "Yes" turns the result to confirmed.
    void confirm() override;
    void onClosed() override;
    void layout() override;

    int32_t mercenaryType = -1;
    int32_t mercenaryCount = 0;

private:
    // Built on this device from a local draw: never inside a match.
    static bool allowedHere();
    void hireTroop();
    bool held_ = false;
};

}  // namespace keld
