#include "platform/linux/TestPatternApplication.h"

#include <memory>

#include "engine/app/KeldApplication.h"
#include "engine/core/os/FrameClock.h"
#include "platform/linux/SoundCheck.h"
#include "platform/linux/TestPatternPass.h"

namespace keld::linux_platform {

namespace {

class TestPatternApplication final : public KeldApplication {
public:
    TestPatternApplication() : pass_(TestPatternPass::install()) {
        if (pass_) pass_->loadFromBundle();
    }
    // The pass leaves the renderer before the frame's destructor stops it.
    ~TestPatternApplication() override {
        sound_.stop();
        TestPatternPass::uninstall(pass_);
    }

    void update() override {
        KeldApplication::update();
        sound_.update(currentTime());
    }

private:
    std::unique_ptr<TestPatternPass> pass_;
    SoundCheck sound_;
};

}  // namespace

KeldApplication* newTestPatternApplication() { return new TestPatternApplication(); }

}  // namespace keld::linux_platform
