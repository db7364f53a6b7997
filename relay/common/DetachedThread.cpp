#include "relay/common/DetachedThread.h"

#include <pthread.h>

#include "relay/common/MemoryManagement.h"

namespace RelayKit::Common {

namespace {

struct StartBlock {
    void (*function)(void*);
    void* argument;
};

void* runDetached(void* start) {
    auto* block = static_cast<StartBlock*>(start);
    block->function(block->argument);
    MemoryManagement::deallocate(block);
    return nullptr;
}

}  // namespace

bool startDetachedThread(void (*function)(void*), void* argument) {
    if (!function) return false;
    auto* block = MemoryManagement::allocate<StartBlock>(StartBlock{function, argument});
    if (!block) return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        MemoryManagement::deallocate(block);
        return false;
    }
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int failed = pthread_create(&thread, &attributes, &runDetached, block);
    pthread_attr_destroy(&attributes);
    if (failed) {
        MemoryManagement::deallocate(block);
        return false;
    }
    return true;
}

}  // namespace RelayKit::Common
