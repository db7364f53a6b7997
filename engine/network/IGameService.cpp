#include "engine/network/IGameService.h"

#include <atomic>

namespace keld {

namespace {
std::atomic<IGameService*> gCurrentGameService{nullptr};
}  // namespace

IGameService* currentGameService() { return gCurrentGameService.load(std::memory_order_acquire); }

void setCurrentGameService(IGameService* service) { gCurrentGameService.store(service, std::memory_order_release); }

}  // namespace keld
