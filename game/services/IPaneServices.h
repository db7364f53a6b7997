#pragma once
// What the game's panes ask of the battle controls that no other seam
// offers. The battle controls answer through the game's windows service;
// until then the default answers the wide HUD row.

namespace keld {

class IPaneServices {
public:
    virtual ~IPaneServices() = default;
    // The HUD row's design width: 480 on a wide screen, 320 on a narrow one.
    virtual float hudRowWidth() { return 480.0f; }
};

// The installed services, or the do-nothing default.
IPaneServices& paneServices();
// The caller keeps ownership; null restores the default.
void setPaneServices(IPaneServices* services);

}  // namespace keld
