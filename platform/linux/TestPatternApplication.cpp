#include "platform/linux/TestPatternApplication.h"

#include <memory>

#include "engine/app/KeldApplication.h"
#include "platform/linux/TestPatternPass.h"

namespace keld::linux_platform {

namespace {

class TestPatternApplication final : public KeldApplication {
public:
    TestPatternApplication() : pass_(TestPatternPass::install()) {
        if (pass_) pass_->loadFromBundle();
    }
    // The pass leaves the renderer before the frame's destructor stops it.
    ~TestPatternApplication() override { TestPatternPass::uninstall(pass_); }

private:
    std::unique_ptr<TestPatternPass> pass_;
};

}  // namespace

KeldApplication* newTestPatternApplication() { return new TestPatternApplication(); }

}  // namespace keld::linux_platform
