#include "engine/graphics/context/GraphicsContext.h"

#include <atomic>
#include <climits>
#include <mutex>

#include "engine/app/Device.h"
#include "engine/app/OSPlugin.h"

namespace keld {

GraphicsCapabilities graphicsCapabilities;

namespace {

std::atomic<int> apiCode{kGraphicsApiNone};
std::atomic<int> apiVersion{0};
std::atomic<int> backEndOverride{0};
std::atomic<GraphicsFactory*> factoryPointer{nullptr};
std::atomic<KdGraphicsDriver*> driverPointer{nullptr};
std::atomic<IGraphics*> instancePointer{nullptr};
std::atomic<int> frameNumber{0};
std::atomic<int> lighting{0};

struct Identity {
    std::mutex lock;
    std::string version;
    std::string vendor;
    std::string renderer;
};

Identity& identity() {
    static Identity* i = new Identity();
    return *i;
}

}  // namespace

bool isGraphicsApiSupported(int api) { return api == kGraphicsApiMetal || api == kGraphicsApiOpenGlEs; }

void setGraphicsApi(int api, int version) {
    apiCode.store(api);
    apiVersion.store(version);
    if (Device* device = Device::instance()) {
        device->graphicsApi = api;
        device->graphicsApiVersion = version;
    }
}

int graphicsApi() { return apiCode.load(); }
int graphicsApiVersion() { return apiVersion.load(); }

void recordGpuIdentity(const std::string& version, const std::string& vendor, const std::string& renderer) {
    Identity& i = identity();
    {
        std::lock_guard<std::mutex> hold(i.lock);
        i.version = version;
        i.vendor = vendor;
        i.renderer = renderer;
    }
    if (Device* device = Device::instance()) {
        device->gpuVendor = vendor;
        device->gpuRenderer = renderer;
    }
}

// Written once at start-up before the game thread reads them.
const std::string& gpuVersionString() { return identity().version; }
const std::string& gpuVendorString() { return identity().vendor; }
const std::string& gpuRendererString() { return identity().renderer; }

GraphicsFactory* graphicsFactory() { return factoryPointer.load(std::memory_order_acquire); }
KdGraphicsDriver* graphicsDriver() { return driverPointer.load(std::memory_order_acquire); }
IGraphics* graphicsInstance() { return instancePointer.load(std::memory_order_acquire); }
void setGraphicsFactory(GraphicsFactory* factory) { factoryPointer.store(factory, std::memory_order_release); }
void setGraphicsDriver(KdGraphicsDriver* driver) { driverPointer.store(driver, std::memory_order_release); }
void setGraphicsInstance(IGraphics* graphics) { instancePointer.store(graphics, std::memory_order_release); }

Mutex& graphicsLock() {
    static Mutex* lock = new Mutex();
    return *lock;
}

void lockGraphics() { graphicsLock().lock(); }
void unlockGraphics() { graphicsLock().unlock(); }

EventDispatcher& graphicsBootEvents() {
    static EventDispatcher* events = new EventDispatcher();
    return *events;
}

bool graphicsBackEndChosen(int backEndApi) {
    const int override = backEndOverride.load();
    return override != 0 ? override == backEndApi : graphicsApi() == backEndApi;
}

void setGraphicsBackEndOverride(int backEndApi) { backEndOverride.store(backEndApi); }

int renderFrameNumber() { return frameNumber.load(std::memory_order_relaxed); }

void advanceRenderFrameNumber() {
    const int frame = frameNumber.load(std::memory_order_relaxed);
    int next;
    if (frame == -2) next = 0;  // -1 never occurs
    else if (frame == INT_MAX) next = INT_MIN;
    else next = frame + 1;
    frameNumber.store(next, std::memory_order_relaxed);
}

void setRenderFrameNumber(int frame) { frameNumber.store(frame == -1 ? 0 : frame, std::memory_order_relaxed); }

int lightingMode() { return lighting.load(std::memory_order_relaxed); }
void setLightingMode(int mode) { lighting.store(mode, std::memory_order_relaxed); }

void makeGraphicsContextCurrent() {
    if (OSPlugin* plugin = OSPlugin::current()) plugin->makeGraphicsContextCurrent();
}

EventDispatcher& graphicsEventDispatcher() {
    static EventDispatcher* events = new EventDispatcher();
    return *events;
}

void resetGraphicsContext() {
    apiCode.store(kGraphicsApiNone);
    apiVersion.store(0);
    backEndOverride.store(0);
    recordGpuIdentity("", "", "");
    graphicsCapabilities = GraphicsCapabilities();
    frameNumber.store(0);
    lighting.store(0);
}

}  // namespace keld
