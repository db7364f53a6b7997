#pragma once
// Checks of two-process matches, for tests (the benchmarks share
// TwoProcessMatch.h without GoogleTest).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/TwoProcessMatch.h"

namespace keld::test {

// A match both sides finished with `turns` equal checksums and no sync
// error.
inline void expectSameTurns(const TwoProcessMatch::Sides& m, int turns) {
    ASSERT_TRUE(m.ok) << "the other process ran and reported";
    ASSERT_TRUE(m.ours.finished);
    ASSERT_TRUE(m.theirs.finished);
    ASSERT_EQ(m.ours.checksums.size(), size_t(turns));
    ASSERT_EQ(m.theirs.checksums.size(), size_t(turns));
    for (size_t t = 0; t < size_t(turns); ++t) {
        ASSERT_EQ(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    EXPECT_EQ(m.ours.syncError, 0);
    EXPECT_EQ(m.theirs.syncError, 0);
}

// A match where one side drew once more from the synchronised stream in turn
// `drawTurn`: the checksums agree before that turn's and differ from it on,
// and both sides saw the sync error.
inline void expectChecksumsSplitAt(const TwoProcessMatch::Sides& m, int drawTurn) {
    const size_t common = std::min(m.ours.checksums.size(), m.theirs.checksums.size());
    ASSERT_GT(common, size_t(drawTurn));
    for (size_t t = 0; t + 1 < size_t(drawTurn); ++t) {
        ASSERT_EQ(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    for (size_t t = size_t(drawTurn) - 1; t < common; ++t) {
        EXPECT_NE(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    EXPECT_TRUE(m.ours.syncError && m.theirs.syncError);
}

}  // namespace keld::test
