#include "framework/currency/CurrencyLabels.h"

#include "engine/core/string/Strings.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/progress/LabelBox.h"
#include "framework/currency/GameCurrency.h"

namespace keld {

namespace {

LabelBox* makeCurrencyLabelBox(const std::string& boxName, const CurrencyLabelStyle& style) {
    auto* box = new LabelBox();
    box->setName(boxName);
    box->setPadding(0.0f, -1.0f, -1.0f, -1.0f);
    if (TextField* field = box->label()) field->wordWrap = false;
    box->autoSize = true;
    box->iconOffset = Vector2{style.iconOffsetX, style.iconOffsetY};
    box->iconSpacing = style.iconGap;
    return box;
}

void setCurrencyBoxText(LabelBox* box, const std::string& text, const CurrencyLabelStyle& style) {
    const bool trueType = style.fontName.find(".ttf") != std::string::npos;
    box->setChildText(UIComponent::kLabelId, text, style.fontName, trueType ? style.fontSize : 0,
                      trueType ? style.textColor : -1);
}

}  // namespace

void addCurrencyNameBox(DisplayObject* container, const std::string& text, const CurrencyLabelStyle& style) {
    LabelBox* box = makeCurrencyLabelBox("name", style);
    setCurrencyBoxText(box, text, style);
    container->addChild(box);
}

void addCurrencyBox(DisplayObject* container, const GameCurrency& currency, int64_t value,
                    const CurrencyLabelStyle& style) {
    LabelBox* box = makeCurrencyLabelBox(currency.name, style);
    std::string text;
    if (style.showIcons) {
        if (!currency.icon.empty()) box->setChildImage(LabelBox::kIconId, currency.icon, 0.0f, 0.0f);
        text = style.prefix;
        text += GameCurrency::thousandsSeparators ? int64ToGroupedString(value) : int64ToString(value);
    } else {
        text = pluralize(currency.displayName, value, true, GameCurrency::thousandsSeparators);
    }
    setCurrencyBoxText(box, text, style);
    container->addChild(box);
}

}  // namespace keld
