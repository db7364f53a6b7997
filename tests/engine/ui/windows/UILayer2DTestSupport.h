#pragma once
// What the UI layer's tests share: the window rig (1000 x 600) with a
// UILayer2D as the application's 2D layer, and windows added to it.

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "engine/ui/windows/UILayer2D.h"

namespace keld::testing {

class UiLayerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        uiLayer = new UILayer2D();
        // The rig's plain layer is released with the swap.
        application->set2DLayer(uiLayer);
        layer = uiLayer;
        deleteDeferredObjects();
    }

    // A window w x h, added to the UI layer as its window (closed).
    template <class T = Window>
    T* addLayerWindow(float w, float h) {
        T* window = make<T>();
        window->setSize(w, h);
        uiLayer->addWindow(window);
        return window;
    }
    Button* screen() const { return uiLayer->getWindowScreen(); }
    int32_t indexOf(const DisplayObject* object) const { return uiLayer->getChildIndex(object); }

    UILayer2D* uiLayer = nullptr;
};

}  // namespace keld::testing
