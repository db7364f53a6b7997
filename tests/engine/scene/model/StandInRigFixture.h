#pragma once
// A bundle of the stand-in models and rigs, with the animation sets loaded
// from it; resources and sets are released after each test.
#include <map>
#include <string>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/resources/model/Rkm2TestSupport.h"
#include "engine/scene/animation/AnimationSet.h"
#include "tools/stand_in_models/StandInRigs.h"

namespace keld::testing {

class StandInRigFixture : public Rkm2Test {
protected:
    void SetUp() override {
        Rkm2Test::SetUp();
        std::map<std::string, Bytes> files;
        for (const auto& [name, bytes] : standin::standInFiles()) files[name] = Bytes(bytes.begin(), bytes.end());
        for (const auto& [name, bytes] : standin::standInRigFiles()) files[name] = Bytes(bytes.begin(), bytes.end());
        useBundle(files);
        animation::resetAnimationSets();
        animation::loadAnimationSets();
    }
    void TearDown() override {
        // Objects destroyed deferred (models, their bone controllers) still use
        // their resources.
        deleteDeferredObjects();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        animation::resetAnimationSets();
        Rkm2Test::TearDown();
    }
};

}  // namespace keld::testing
