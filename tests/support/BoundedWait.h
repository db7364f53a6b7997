#pragma once
// A bounded wait for tests that watch another thread: a regression fails the
// test after the bound instead of hanging the run until ctest's time-out.

#include <chrono>
#include <thread>

// Yields until `condition` holds or `seconds` of real time have passed;
// returns whether it held. Real time on purpose: the process clock may be a
// fake one that only the test moves.
template <class Condition>
bool eventually(Condition condition, double seconds = 20.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::yield();
    }
    return true;
}
