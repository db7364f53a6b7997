// Text input's per-frame paths: a bridging pass with nothing dirty and an
// editing frame of a long form field whose text did not change must not
// touch the heap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"

#include "engine/display/sprite/Fill.h"
#include "engine/ui/text/InputTextFormField.h"
#include "support/TextViewDoubles.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class TextInputAllocation : public UiTest {};

TEST_F(TextInputAllocation, ASyncWithNothingDirtyDoesNotAllocate) {
    LoggingTextViewPlatform platform(true);
    {
        std::vector<std::unique_ptr<InputTextField>> fields;
        for (int i = 0; i < 50; ++i) {
            fields.push_back(std::make_unique<InputTextField>(0, 0.0f, float(i), 100.0f, 20.0f));
            fields.back()->setText("field " + std::to_string(i));
            fields.back()->activate();
        }
        syncTextFields();
        ASSERT_EQ(bridgedTextViewCount(), 50);
        EXPECT_EQ(countAllocations([] { syncTextFields(); }), 0);
        EXPECT_EQ(platform.made, 50);
    }
    syncTextFields();
}

TEST_F(TextInputAllocation, AnEditingFrameOfAnUnchangedFieldDoesNotAllocate) {
    auto field = std::make_unique<InputTextField>(0, 0.0f, 0.0f, 200.0f, 30.0f);
    {
        auto* form = addToLayer<InputTextFormField>(std::string(), std::string(), 400.0f, 200.0f);
        form->setTextField(field.get());
        std::string text;
        for (int i = 0; i < 40; ++i) text += "word ";
        ASSERT_EQ(text.size(), 200u);
        field->setText(text);
        field->activate();
        field->setSelection(10, 30);
        frames().step(2);
        ASSERT_EQ(form->getText(), text);
        ASSERT_GE(form->visibleSelectionQuads(), 1);
        const Fill* quad = form->selectionQuad(0);
        const float quadX = quad->x, quadWidth = quad->width;
        EXPECT_EQ(countAllocations([&] { form->onFrame(nullptr); }), 0);
        EXPECT_FLOAT_EQ(quad->x, quadX);
        EXPECT_FLOAT_EQ(quad->width, quadWidth);
    }
    field.reset();
    syncTextFields();
}

}  // namespace
}  // namespace keld::testing
