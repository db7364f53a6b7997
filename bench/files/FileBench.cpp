// Whole-file reads through the file layer against a bare read() of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/files/File.h"
#include "engine/files/KeldReadFile.h"

namespace {

// A file of `size` bytes in /tmp, removed at exit.
const std::string& benchFile(int64_t size) {
    static std::vector<std::pair<int64_t, std::string>>* files = new std::vector<std::pair<int64_t, std::string>>;
    for (auto& [s, p] : *files)
        if (s == size) return p;
    std::string path = "/tmp/keld_filebench_" + std::to_string(getpid()) + "_" + std::to_string(size);
    std::vector<char> bytes(static_cast<size_t>(size), 'k');
    keld::File::writeFile(path, bytes.data(), static_cast<int32_t>(size), false);
    files->emplace_back(size, path);
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit([] {
            for (auto& [s, p] : *files) std::remove(p.c_str());
        });
    }
    return files->back().second;
}

void BM_KeldReadFile(benchmark::State& state) {
    const std::string& path = benchFile(state.range(0));
    for (auto _ : state) {
        keld::KeldReadFile file(path, keld::kLocationAbsolute);
        benchmark::DoNotOptimize(file.bytes);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_FileReadAll(benchmark::State& state) {
    const std::string& path = benchFile(state.range(0));
    for (auto _ : state) {
        keld::FileBuffer buffer = keld::File::readAll(path, keld::kLocationAbsolute);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The floor: open, fstat-free size by lseek, one allocation, read(), close.
void BM_BareRead(benchmark::State& state) {
    const std::string& path = benchFile(state.range(0));
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY);
        off_t size = lseek(fd, 0, SEEK_END);
        lseek(fd, 0, SEEK_SET);
        auto* bytes = new uint8_t[static_cast<size_t>(size) + 1];
        ssize_t got = read(fd, bytes, static_cast<size_t>(size));
        bytes[got > 0 ? got : 0] = 0;
        close(fd);
        benchmark::DoNotOptimize(bytes);
        delete[] bytes;
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_KeldReadFile)->Arg(256)->Arg(64 << 10)->Arg(4 << 20);
BENCHMARK(BM_FileReadAll)->Arg(256)->Arg(64 << 10)->Arg(4 << 20);
BENCHMARK(BM_BareRead)->Arg(256)->Arg(64 << 10)->Arg(4 << 20);
