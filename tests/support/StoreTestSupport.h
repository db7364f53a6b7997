#pragma once
// The store tests' save storage: counts the saves it takes, keeps the last
// one (so a later store can read it back as after a restart) and keeps the
// secure values in a map the test reads. Installed for a scope with the save
// store on the caller's thread and emptied before and after.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Store.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Object.h"
#include "engine/core/string/FileBuffer.h"
#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"

namespace keld::test {

struct StoreSaveState {
    int writes = 0;
    std::string blob;
    std::map<std::string, std::string> secure;
};

class StoreSaveIO : public IDataManagerIO {
public:
    explicit StoreSaveIO(StoreSaveState* state) : state_(state) {}
    bool hasStoredData() override { return !state_->blob.empty(); }
    bool write(std::string_view blob) override {
        ++state_->writes;
        state_->blob.assign(blob);
        return true;
    }
    FileBuffer read() override {
        if (state_->blob.empty()) return {};
        return FileBuffer::copyOf(state_->blob.data(), state_->blob.size());
    }
    void setSecureValue(const std::string& key, const std::string& value) override { state_->secure[key] = value; }
    void getSecureValue(const std::string& key, std::string& value) override {
        auto it = state_->secure.find(key);
        if (it == state_->secure.end()) value.clear();
        else value = it->second;
    }
    void deleteSecureValue(const std::string& key) override { state_->secure.erase(key); }

private:
    StoreSaveState* state_;
};

// The save store on StoreSaveIO for a scope, saving on the caller's thread.
class StoreSaveScope {
public:
    StoreSaveScope() {
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<StoreSaveIO>(&state));
        DataManager::loadStored();
        DataManager::eraseAll();
        state.writes = 0;
    }
    ~StoreSaveScope() {
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
    }
    StoreSaveScope(const StoreSaveScope&) = delete;
    StoreSaveScope& operator=(const StoreSaveScope&) = delete;

    StoreSaveState state;
};

// Every event a store delivers, as "TYPE id xQUANTITY rRESTORED tTRANSACTION"
// for a success, "TYPE error" or "TYPE id" for the others.
class StoreEventLog : public ReferenceObject {
public:
    std::vector<std::string> lines;
    void onEvent(Event* event) {
        auto* data = static_cast<DataEvent*>(event);
        std::string line = std::to_string(event->type);
        if (event->type == IStore::PURCHASE_PRODUCT_SUCCESS_EVENT) {
            line += " " + data->getString("productId") + " x" + std::to_string(data->getInt("quantity")) + " r" +
                    std::to_string(data->getInt("restored")) + " t" + std::to_string(data->getInt("transactionId"));
        } else if (!data->getString("error").empty()) {
            line += " " + data->getString("error");
        } else if (!data->getString("productId").empty()) {
            line += " " + data->getString("productId");
        }
        lines.push_back(line);
    }
    // The store's events 1231 to 1239.
    void listenTo(IStore& store) {
        for (int type : {1231, 1232, 1233, 1234, 1235, 1236, 1237, 1239})
            store.addEventListener(type, SpecificFunctor(this, &StoreEventLog::onEvent));
    }
};

}  // namespace keld::test
