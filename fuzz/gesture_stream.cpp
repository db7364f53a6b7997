// Random record streams through the gesture listeners: any device, finger,
// type, position and time (times may run backwards), with the frame step in
// between. Nothing may crash or read outside a listener's slots, a frame
// hands back no more records than it has room for, and a completed listener
// is reset once its record was made.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/app/InputEventBuffer.h"
#include "engine/input/Gestures.h"
#include "engine/input/PinchGesture.h"
#include "engine/input/SwipeGesture.h"
#include "fuzz/ByteReader.h"
#include "fuzz/FuzzTarget.h"

namespace {

using Reader = keld::fuzz::ByteReader;

}  // namespace

KELD_FUZZ_TARGET(gesture_stream)(const uint8_t* data, size_t size) {
    static const bool made = [] {
        keld::setUpGestures();
        return true;
    }();
    (void)made;
    for (auto& g : keld::gestureListeners()) {
        g->reset();
        g->init();
    }
    keld::pinchValues() = keld::PinchValues{};

    Reader in{data, size};
    keld::InputEvent record;
    keld::InputEvent out[4];
    while (in.more()) {
        const uint8_t op = in.take<uint8_t>();
        if (op % 8 == 7) {
            const int room = op >> 6;  // 0 to 3
            const int n = keld::stepGestures(out, room);
            if (n < 0 || n > room) std::abort();
            continue;
        }
        record.reset();
        record.device = 26 + (op >> 3) % 5;
        record.index = in.take<int16_t>();
        record.type = in.take<uint8_t>() % 27;
        record.tapCount = in.take<int8_t>();
        record.x = in.take<float>();
        record.y = in.take<float>();
        if (op & 1) {
            record.timeSeconds = in.take<int64_t>();
            record.timeMicroseconds = in.take<int64_t>();
        } else {
            record.timeMicroseconds += in.take<uint8_t>() * 1000;
        }
        keld::feedGestures(record);
        for (auto& g : keld::gestureListeners()) {
            for (int step = -1; step <= static_cast<int>(g->steps().size()); ++step) {
                if (const keld::InputEvent* held = g->matched(step)) {
                    if (held->device < 26 || held->device > 30) std::abort();
                }
            }
        }
        for (int finger = -2; finger < 8; ++finger) {
            (void)keld::getSwipeDirection(finger);
            (void)keld::swipeDistance(finger);
        }
    }
    keld::stepGestures(out, 4);
    for (auto& g : keld::gestureListeners()) {
        // Whatever stayed completed for want of room is handed back now.
        if (g->completed && keld::stepGestures(out, 4) == 0) std::abort();
    }
    return 0;
}
