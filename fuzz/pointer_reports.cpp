// Random pointer reports and moves: any kind, index, coordinate (NaN,
// infinities, huge) and any counter into a caller's array, with the mode
// switches in between. Nothing may crash, no record may land outside the
// array's 256 records, and the pointer stays inside the stage.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/core/os/FrameClock.h"
#include "engine/input/Mouse.h"
#include "fuzz/ByteReader.h"
#include "fuzz/FuzzTarget.h"

namespace {

using Reader = keld::fuzz::ByteReader;

constexpr int kGuard = 4;
constexpr int32_t kUntouched = 0x5EED;

void checkPointer(const keld::Mouse& mouse) {
    if (!(mouse.pointerX >= 0.0f && mouse.pointerX <= keld::stageWidth())) std::abort();
    if (!(mouse.pointerY >= 0.0f && mouse.pointerY <= keld::stageHeight())) std::abort();
    if (mouse.getReportCount() < 0 || mouse.getReportCount() > keld::Mouse::kReportCapacity) std::abort();
}

}  // namespace

KELD_FUZZ_TARGET(pointer_reports)(const uint8_t* data, size_t size) {
    static keld::InputEvent* records = new keld::InputEvent[keld::Mouse::kRecordArrayCapacity + kGuard];
    keld::Mouse* mouse = keld::Mouse::current();
    keld::inputEventBuffer().clear();
    keld::resetFrameClock();
    mouse->clearPointerReports();
    mouse->setPosition(0.0f, 0.0f);
    mouse->relativeMode = mouse->centredMode = mouse->positionFrozen = false;
    for (int i = 0; i < kGuard; ++i) records[keld::Mouse::kRecordArrayCapacity + i].index = kUntouched;

    Reader in{data, size};
    while (in.more()) {
        const uint8_t op = in.take<uint8_t>();
        const float x = in.take<float>();
        const float y = in.take<float>();
        switch (op % 8) {
            case 0:
            case 1: {
                const int kind = in.take<int8_t>();
                const int index = in.take<int16_t>();
                const float dx = in.take<float>();
                const float dy = in.take<float>();
                int counter = in.take<int16_t>();
                const bool toArray = in.take<uint8_t>() & 1;
                const int before = counter;
                mouse->addPointerEvent(kind, index, toArray ? records : nullptr, &counter, x, y, dx, dy);
                if (counter != before && (before < 0 || before >= keld::Mouse::kRecordArrayCapacity)) std::abort();
                break;
            }
            case 2: {
                int counter = in.take<uint16_t>() % 300;
                mouse->dragPointerTo(x, y, op & 0x10, records, &counter);
                break;
            }
            case 3:
                mouse->movePointerTo(x, y);
                break;
            case 4:
                mouse->relativeMode = op & 0x10;
                mouse->centredMode = op & 0x20;
                mouse->positionFrozen = op & 0x40;
                mouse->padConnected = op & 0x80;
                break;
            case 5:
                mouse->beginInputFrame();
                mouse->clearPointerReports();
                keld::inputEventBuffer().clear();
                keld::countFrame();
                break;
            case 6:
                mouse->releaseAllPointers();
                break;
            default:
                mouse->centrePointer();
                break;
        }
        checkPointer(*mouse);
    }
    for (int i = 0; i < kGuard; ++i) {
        if (records[keld::Mouse::kRecordArrayCapacity + i].index != kUntouched) std::abort();
    }
    mouse->releaseAllPointers();
    return 0;
}
