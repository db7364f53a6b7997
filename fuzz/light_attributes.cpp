// Light definitions from data documents: markup through the parser into a
// light's attributes; the light must stay sound whatever the text says.
#include "engine/data/Data.h"
#include "engine/scene/Light.h"
#include "fuzz/FuzzTarget.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

KELD_FUZZ_TARGET(light_attributes)(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    keld::Data node;
    if (!node.parseMarkup(text)) return 0;
    keld::Light light;
    light.applyAttributes(node);
    if (!(light.fadeEnd() > light.fadeStart()) && light.fadeStart() == light.fadeStart() &&
        light.fadeStart() + 1.0f > light.fadeStart())
        std::abort();  // a finite range always ends above its start
    if (light.categoryBits() == 0) std::abort();
    if (light.type() < 0 || light.type() > 3) std::abort();
    light.turnOn();
    light.prepare();
    const float point[3] = {1.0f, 2.0f, 3.0f};
    light.influences(point, 1.0f, 1.0f);
    return 0;
}
