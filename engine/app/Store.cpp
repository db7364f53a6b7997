#include "engine/app/Store.h"

#include "engine/app/ServiceInstance.h"

namespace keld {

namespace {

ServiceInstance<IStore>& storeSlot() {
    static ServiceInstance<IStore> slot;
    return slot;
}

}  // namespace

IStore::IStore() { className_ = "IStore"; }

IStore::~IStore() = default;

IStore* IStore::getInstance() { return storeSlot().current(); }

void IStore::setInstance(IStore* store) { storeSlot().install(store); }

void IStore::resetInstance() { storeSlot().reset(); }

}  // namespace keld
