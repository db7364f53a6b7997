#pragma once
// Helpers of the save store tests: a temporary folder, file calls that
// fail on demand, storages that count or hold up writes, and a log capture.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/data/DataManagerIO.h"
#include "engine/data/SaveFileOps.h"
#include "engine/data/SaveFileStorage.h"
#include "support/LogCapture.h"

namespace keld::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "keld_save_XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    bool has(const std::string& name) const { return std::filesystem::exists(file(name)); }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary | std::ios::trunc) << bytes;
    }

private:
    std::string path_;
};

// POSIX calls, of which the n-th call of one kind (counted from arm()) fails,
// or every call of one kind on a path that holds a given part (failAlways).
// A short write stores half of what was asked and makes the next write fail,
// as a disk that fills up mid-file does.
class FaultyOps : public SaveFileOps {
public:
    enum class Fault { None, Open, ShortWrite, WriteError, Sync, Close, Rename, SyncFolder, FullDisk };

    void arm(Fault fault, int occurrence) {
        fault_ = fault;
        occurrence_ = occurrence;
        seen_ = 0;
        fired_ = 0;
        pathPart_.clear();
        failNextWrite_ = false;
    }
    // Rename faults match the path renamed from or to.
    void failAlways(Fault fault, std::string pathPart) {
        arm(fault, 0);
        pathPart_ = std::move(pathPart);
    }
    void clear() { arm(Fault::None, 0); }
    // How often the armed fault struck.
    int fired() const { return fired_; }

    int openForWrite(const std::string& path, int mode) override {
        if (hit(Fault::Open, path)) {
            errno = EACCES;
            return -1;
        }
        const int fd = SaveFileOps::openForWrite(path, mode);
        if (fd >= 0) paths_[fd] = path;
        return fd;
    }
    long write(int fd, const void* bytes, std::size_t length) override {
        if (failNextWrite_ || hit(Fault::WriteError, paths_[fd])) {
            failNextWrite_ = false;
            errno = ENOSPC;
            return -1;
        }
        if (length > 1 && hit(Fault::ShortWrite, paths_[fd])) {
            failNextWrite_ = true;
            return SaveFileOps::write(fd, bytes, length / 2);
        }
        return SaveFileOps::write(fd, bytes, length);
    }
    bool sync(int fd) override { return !hit(Fault::Sync, paths_[fd]) && SaveFileOps::sync(fd); }
    bool close(int fd) override {
        const std::string path = paths_[fd];
        paths_.erase(fd);
        const bool ok = SaveFileOps::close(fd);
        return !hit(Fault::Close, path) && ok;
    }
    bool rename(const std::string& from, const std::string& to) override {
        return !hit(Fault::Rename, from + "\n" + to) && SaveFileOps::rename(from, to);
    }
    bool syncFolder(const std::string& folder) override {
        return !hit(Fault::SyncFolder, folder) && SaveFileOps::syncFolder(folder);
    }
    std::int64_t freeBytes(const std::string& folder) override {
        return hit(Fault::FullDisk, folder) ? 100 : SaveFileOps::freeBytes(folder);
    }

private:
    bool hit(Fault kind, const std::string& path) {
        if (fault_ != kind) return false;
        const bool strikes = pathPart_.empty() ? ++seen_ == occurrence_ : path.find(pathPart_) != std::string::npos;
        if (strikes) ++fired_;
        return strikes;
    }

    Fault fault_ = Fault::None;
    int occurrence_ = 0;
    int seen_ = 0;
    int fired_ = 0;
    std::string pathPart_;
    bool failNextWrite_ = false;
    std::map<int, std::string> paths_;
};

// The file storage, counting the saves it was asked to keep.
class FileIO : public SaveFileStorage {
public:
    using SaveFileStorage::SaveFileStorage;
    bool write(std::string_view blob) override {
        writes_.fetch_add(1);
        return SaveFileStorage::write(blob);
    }
    int writes() const { return writes_.load(); }
    // What data.rk holds.
    std::string blob() const {
        std::ifstream in(pathOf("data.rk"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::atomic<int> writes_{0};
};

// Keeps the last written save in memory and counts writes.
class MemoryIO : public IDataManagerIO {
public:
    bool hasStoredData() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return !blob_.empty();
    }
    bool write(std::string_view blob) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++writes_;
        if (failWrites_) return false;
        blob_.assign(blob);
        return true;
    }
    FileBuffer read() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (blob_.empty()) return {};
        return FileBuffer::copyOf(blob_.data(), blob_.size());
    }
    void setSecureValue(const std::string& key, const std::string& value) override { secure_[key] = value; }
    void getSecureValue(const std::string& key, std::string& value) override {
        const auto it = secure_.find(key);
        value = it == secure_.end() ? std::string() : it->second;
    }

    int writes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return writes_;
    }
    std::string blob() {
        std::lock_guard<std::mutex> lock(mutex_);
        return blob_;
    }
    void setFailWrites(bool fail) {
        std::lock_guard<std::mutex> lock(mutex_);
        failWrites_ = fail;
    }

private:
    std::mutex mutex_;
    int writes_ = 0;
    bool failWrites_ = false;
    std::string blob_;
    std::map<std::string, std::string> secure_;
};

// A file storage whose writes wait at a gate until the test opens it, and
// which logs the order of storage calls.
class GateIO : public FileIO {
public:
    using FileIO::FileIO;
    bool write(std::string_view blob) override {
        {
            std::unique_lock<std::mutex> lock(gateMutex_);
            events_.push_back("write begins");
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
        }
        const bool ok = FileIO::write(blob);
        std::lock_guard<std::mutex> lock(gateMutex_);
        events_.push_back("write ends");
        return ok;
    }
    FileBuffer read() override {
        {
            std::lock_guard<std::mutex> lock(gateMutex_);
            events_.push_back("read");
        }
        return FileIO::read();
    }
    void waitUntilWriting() {
        std::unique_lock<std::mutex> lock(gateMutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(gateMutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> lock(gateMutex_);
        return events_;
    }

private:
    std::mutex gateMutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
    std::vector<std::string> events_;
};

// Returns once another thread has read the clock's steady time `reads` more
// times (it is waiting on this clock), or after `boundSeconds` of real time;
// false then. The bound turns a waiter that never waits into a failure, not a hang.
inline bool awaitPolls(const FakeClock& clock, int64_t reads, double boundSeconds = 10.0) {
    const int64_t target = clock.steadyReads() + reads;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
    while (clock.steadyReads() < target) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace keld::test
