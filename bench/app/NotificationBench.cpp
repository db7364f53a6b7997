// The notification service's main-thread update with 1,000 notifications
// scheduled and none due (the lock, the empty request list, the due scan)
// against a flat scan of 1,000 due times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/os/Clock.h"
#include "platform/linux/notifications/LocalNotificationServices.h"

namespace {

constexpr int kNotificationBenchCount = 1000;

void BM_NotificationTick_Keld(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("keld_notification_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        keld::linux_platform::LocalNotificationServices service(folder.string());
        service.setPermissionOverride(true);
        for (int i = 0; i < kNotificationBenchCount; ++i)
            service.scheduleLocalNotification("n" + std::to_string(i), 3600 + i, "T", "B", false, "");
        service.updateMainThread();
        for (auto _ : state) service.updateMainThread();
        benchmark::DoNotOptimize(service.scheduled().data());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_NotificationTick_Keld);

void BM_NotificationTick_Flat(benchmark::State& state) {
    std::vector<int64_t> due(kNotificationBenchCount);
    const int64_t start = keld::processClock().wallMicroseconds();
    for (int i = 0; i < kNotificationBenchCount; ++i) due[i] = start + (3600 + i) * int64_t(1'000'000);
    for (auto _ : state) {
        const int64_t now = keld::processClock().wallMicroseconds();
        bool any = false;
        for (int64_t when : due) any = any || when <= now;
        benchmark::DoNotOptimize(any);
    }
}
BENCHMARK(BM_NotificationTick_Flat);

}  // namespace
