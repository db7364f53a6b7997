// Text fields made, edited, activated and destroyed on the game thread while
// the main thread runs the bridging pass and types into the desktop's views,
// and the game thread ticks the views and drains the text events.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Functor.h"
#include "engine/input/TextEntry.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/text/TextFieldBridge.h"
#include "engine/ui/text/TextViewPlatform.h"
#include "platform/linux/LinuxInputTextField.h"
#include "platform/linux/LinuxTextViewPlatform.h"

namespace keld {
namespace {

std::atomic<int> textInputThreadEvents{0};
void textInputThreadHeard(Event*) { textInputThreadEvents.fetch_add(1); }

TEST(TextInputThreadTest, FieldsChangeAndDieWhileTheMainThreadSyncsAndTypes) {
    TextViewPlatform* previous = setTextViewPlatform(&linux_platform::linuxTextViewPlatform());
    textEntryEvents().clear();
    textEntryDispatcher().addEventListenerForAll(FunctionFunctor<Event*>(&textInputThreadHeard));
    std::atomic<bool> done{false};
    std::atomic<int> typed{0};
    std::thread mainThread([&] {
        int round = 0;
        while (!done.load()) {
            syncTextFields();
            if (linux_platform::LinuxInputTextField* view = linux_platform::LinuxInputTextField::focusedView()) {
                view->typeText("h\xC3\xA9");
                view->pressKey(SDL_SCANCODE_BACKSPACE);
                if (++round % 7 == 0) view->pressKey(SDL_SCANCODE_RETURN);
                typed.fetch_add(1);
            }
        }
        syncTextFields();
    });
    std::vector<std::unique_ptr<InputTextField>> fields;
    for (int i = 0; i < 4000; ++i) {
        if (fields.size() < 8) fields.push_back(std::make_unique<InputTextField>(1, 100.0f, 50.0f, 200.0f, 30.0f));
        InputTextField& field = *fields[size_t(i) % fields.size()];
        field.setText("text " + std::to_string(i));
        field.setSelection(i % 5, -(i % 3));
        field.setMaxLength(4 + i % 9);
        if (i % 3 == 0) {
            field.activate();
            field.requestFocus();
        }
        if (i % 11 == 0) field.deactivate();
        (void)field.getText();
        tickTextFields();
        textEntryEvents().deliver();
        if (i % 5 == 0) fields.erase(fields.begin() + (i % int(fields.size())));
    }
    fields.clear();
    done.store(true);
    mainThread.join();
    textEntryEvents().deliver();
    textEntryDispatcher().removeEventListener(Event::ANY_TYPE, FunctionFunctor<Event*>(&textInputThreadHeard));
    setTextViewPlatform(previous);
    textEntryEvents().clear();
    EXPECT_EQ(bridgedTextViewCount(), 0);
    EXPECT_EQ(InputTextField::fieldCount(), 0);
    EXPECT_GT(typed.load() + textInputThreadEvents.load(), 0);
}

}  // namespace
}  // namespace keld
