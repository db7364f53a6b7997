#pragma once
// Helpers of the save store tests: a temporary folder, file calls that
// fail on demand, and storages that record or hold up writes.

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/DataManagerIO.h"
#include "engine/data/SaveFileOps.h"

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

// POSIX calls, of which the n-th call of one kind (counted from arm()) fails.
// A short write stores half of what was asked and makes the next write fail,
// as a disk that fills up mid-file does.
class FaultyOps : public SaveFileOps {
public:
    enum class Fault { None, Open, ShortWrite, WriteError, Sync, Close, Rename, SyncFolder, FullDisk };

    void arm(Fault fault, int occurrence) {
        fault_ = fault;
        occurrence_ = occurrence;
        seen_ = 0;
        failNextWrite_ = false;
    }

    int openForWrite(const std::string& path, int mode) override {
        if (hit(Fault::Open)) {
            errno = EACCES;
            return -1;
        }
        return SaveFileOps::openForWrite(path, mode);
    }
    long write(int fd, const void* bytes, std::size_t length) override {
        if (failNextWrite_ || hit(Fault::WriteError)) {
            failNextWrite_ = false;
            errno = ENOSPC;
            return -1;
        }
        if (hit(Fault::ShortWrite) && length > 1) {
            failNextWrite_ = true;
            return SaveFileOps::write(fd, bytes, length / 2);
        }
        return SaveFileOps::write(fd, bytes, length);
    }
    bool sync(int fd) override { return !hit(Fault::Sync) && SaveFileOps::sync(fd); }
    bool close(int fd) override {
        const bool ok = SaveFileOps::close(fd);
        return !hit(Fault::Close) && ok;
    }
    bool rename(const std::string& from, const std::string& to) override {
        return !hit(Fault::Rename) && SaveFileOps::rename(from, to);
    }
    bool syncFolder(const std::string& folder) override {
        return !hit(Fault::SyncFolder) && SaveFileOps::syncFolder(folder);
    }
    std::int64_t freeBytes(const std::string& folder) override {
        return fault_ == Fault::FullDisk ? 100 : SaveFileOps::freeBytes(folder);
    }

private:
    bool hit(Fault kind) {
        if (fault_ != kind) return false;
        return ++seen_ == occurrence_;
    }

    Fault fault_ = Fault::None;
    int occurrence_ = 0;
    int seen_ = 0;
    bool failNextWrite_ = false;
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

// A MemoryIO whose writes wait at a gate until the test opens it, and which
// logs the order of storage calls.
class GateIO : public MemoryIO {
public:
    bool write(std::string_view blob) override {
        {
            std::unique_lock<std::mutex> lock(gateMutex_);
            events_.push_back("write begins");
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
        }
        const bool ok = MemoryIO::write(blob);
        std::lock_guard<std::mutex> lock(gateMutex_);
        events_.push_back("write ends");
        return ok;
    }
    FileBuffer read() override {
        {
            std::lock_guard<std::mutex> lock(gateMutex_);
            events_.push_back("read");
        }
        return MemoryIO::read();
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

}  // namespace keld::test
