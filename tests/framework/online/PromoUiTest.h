// The fixture of the cross-promotion UI tests: a promo world, a top layer,
// the server and a count of the promotion's clicks.
#pragma once

#include <memory>

#include "engine/ui/windows/UILayer2D.h"
#include "framework/online/RKServer.h"
#include "framework/online/RKServerCrossPromo.h"
#include "support/UiTestSupport.h"
#include "PromoWorld.h"

namespace keld::test {

class PromoUiTest : public keld::testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        world = std::make_unique<PromoWorld>();
        top = new UILayer2D();
        application->setTopLayer(top);
        deleteDeferredObjects();
        server = std::make_unique<RKServer>();
        promo = server->crossPromo;
        clicks.listen(*promo, 0);
    }
    void TearDown() override {
        server.reset();
        world.reset();
        UiTest::TearDown();
    }

    std::unique_ptr<PromoWorld> world;
    std::unique_ptr<RKServer> server;
    RKServerCrossPromo* promo = nullptr;
    UILayer2D* top = nullptr;
    PromoEventCount clicks;
};

}  // namespace keld::test
