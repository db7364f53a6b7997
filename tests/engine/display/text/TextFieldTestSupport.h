#pragma once
// Text fields on the recording back end with the test bundle's fonts: the
// fonts' fixture (renderer, bundle, empty font table) plus the display
// list's clean-up of the objects a test made, and the style table's font
// provider put back (the fonts' fixture takes it away).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/localisation/LocalisationHooks.h"
#include "engine/resources/font/FontResourceSupport.h"

namespace keld::testing {

class TextFieldTest : public FontResourceTest {
protected:
    void SetUp() override {
        FontResourceTest::SetUp();
        resetDefaultFonts();
        installTextStyleFontProvider();
        DisplayObject::flushInvalidations();
    }
    void TearDown() override {
        for (auto& field : made_) {
            if (TextField* f = field.get(); f && !f->parent) delete f;
        }
        deleteDeferredObjects();
        made_.clear();
        DisplayObject::flushInvalidations();
        resetDefaultFonts();
        FontResourceTest::TearDown();
    }

    // A field the fixture deletes.
    TextField* field(const std::string& fontOrStyle, int32_t size = 0) {
        auto* f = new TextField(fontOrStyle, size);
        made_.emplace_back(f);
        return f;
    }

private:
    std::vector<TypedReference<TextField>> made_;
};

}  // namespace keld::testing
