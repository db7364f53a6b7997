// The child factory's registry, made on first use with the types of the
// component base and never destroyed.
#include "engine/ui/component/ChildFactory.h"

#include <map>
#include <string>

#include "engine/display/text/TextField.h"
#include "engine/particles/Effect.h"
#include "engine/ui/component/UIComponent.h"

namespace keld {

namespace {

DisplayObject* makePlainComponent() { return new UIComponent(); }
// No font until the entry names one.
DisplayObject* makeEntryTextField() { return new TextField(std::string(), 10, 8, 9); }
DisplayObject* makeEntryEffect() { return new Effect(0.5f, 1.0f); }

std::map<std::string, ChildFactory, std::less<>>& childTypes() {
    static auto* types = new std::map<std::string, ChildFactory, std::less<>>{
        {"sprite", &makePlainComponent},
        // Its entry's "sdkscene" and "sdkobj" fill it.
        {"sdkobject", &makePlainComponent},
        {"textfield", &makeEntryTextField},
        {"effect", &makeEntryEffect},
    };
    return *types;
}

}  // namespace

ChildFactory registerChildType(std::string_view type, ChildFactory factory) {
    auto& types = childTypes();
    auto it = types.find(type);
    ChildFactory previous = it == types.end() ? nullptr : it->second;
    if (!factory) {
        if (it != types.end()) types.erase(it);
    } else if (it != types.end()) {
        it->second = factory;
    } else {
        types.emplace(std::string(type), factory);
    }
    return previous;
}

DisplayObject* createChildOfType(std::string_view type) {
    const auto& types = childTypes();
    auto it = types.find(type);
    return it == types.end() ? nullptr : it->second();
}

}  // namespace keld
