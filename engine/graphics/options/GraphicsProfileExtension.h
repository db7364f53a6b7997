#pragma once
// The renderer's part of every profile: the graphics options the options
// screen lists become saved variables "<machine type>.graphics.<key>", and
// the profile's graphics settings reach the renderer's options. Registered
// from static initialisation; without a renderer it does nothing.

#include <climits>

#include "engine/data/Profile.h"

namespace keld {

class GraphicsOptionSet;

class GraphicsProfileExtension : public ProfileExtension {
public:
    // One saved variable per listed option, the option's effective value
    // text as its default.
    void bindVariables(Profile& profile) override;
    // Every stored (key, value text) in key order to the renderer, then
    // applyOptions.
    void applyGraphicsOptions(Profile& profile) override;
    // When the quality differs from the one applied last: quality 1 turns
    // global option 1 off and "lighting" to "1", quality 0 the reverse; then
    // applyOptions.
    void applyGraphicsQuality(Profile& profile) override;
    // The value to the renderer's option, then the effective value text of
    // every listed option back into the profile.
    void setGraphicsOption(Profile& profile, const std::string& key, const std::string& valueText) override;

    // Forgets the quality applied last (tests).
    void reset() { appliedQuality_ = INT_MIN; }

    static GraphicsProfileExtension& instance();

    // The running renderer's options (null outside a graphics run) and the
    // application of them, installed by the renderer.
    using OptionsLookup = GraphicsOptionSet* (*)();
    using OptionsApply = void (*)();
    static void setRendererHooks(OptionsLookup lookup, OptionsApply apply);

private:
    int appliedQuality_ = INT_MIN;
};

}  // namespace keld
