// The pass chain: appending, replacing a pass in place and leaving it.
#include <gtest/gtest.h>

#include <vector>

#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

std::vector<RenderPass*> walk(const RenderPassChain& chain) {
    std::vector<RenderPass*> out;
    for (RenderPass* p = chain.first(); p; p = p->nextPass()) out.push_back(p);
    std::vector<RenderPass*> back;
    for (RenderPass* p = chain.last(); p; p = p->previousPass()) back.insert(back.begin(), p);
    EXPECT_EQ(out, back);
    return out;
}

TEST(RenderPassChain, AppendsOnceAndReplacesInPlace) {
    RenderPassChain chain;
    TestPass volumetric, shadow, forward, deferred, extra;
    chain.append(&volumetric);
    chain.append(&shadow);
    chain.append(&forward);
    chain.append(&shadow);  // already linked: stays where it is
    EXPECT_EQ(walk(chain), (std::vector<RenderPass*>{&volumetric, &shadow, &forward}));
    chain.replace(&forward, &deferred);  // the last pass: the tail is the new one
    EXPECT_EQ(walk(chain), (std::vector<RenderPass*>{&volumetric, &shadow, &deferred}));
    EXPECT_FALSE(forward.isLinked());
    chain.replace(&volumetric, &extra);  // the head
    EXPECT_EQ(walk(chain), (std::vector<RenderPass*>{&extra, &shadow, &deferred}));
    chain.replace(&forward, &volumetric);  // an unlinked old pass: appended
    EXPECT_EQ(walk(chain), (std::vector<RenderPass*>{&extra, &shadow, &deferred, &volumetric}));
    chain.remove(&shadow);
    EXPECT_EQ(chain.size(), 3);
    {
        TestPass temporary;
        chain.append(&temporary);
        EXPECT_EQ(chain.size(), 4);
    }  // a pass that dies leaves the chain
    EXPECT_EQ(walk(chain), (std::vector<RenderPass*>{&extra, &deferred, &volumetric}));
}

}  // namespace
}  // namespace keld::testing
