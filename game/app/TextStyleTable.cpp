#include "game/app/TextStyleTable.h"

#include <array>
#include <string>

#include "engine/display/text/TextStyle.h"
#include "engine/localisation/LanguageFonts.h"

namespace keld::game {

namespace {

constexpr int8_t kLeft = 2, kRight = 3, kCentre = 6;

constexpr std::array<TextStyleRow, TextStyleTable::kStyleCount> kTextStyleRows{{
    {"pauseHeader", 0, 24, 0xA7BEC7, kCentre, 0, -2, -2, false},
    {"endBattleHeader", 0, 24, 0xA8B2C4, kCentre, 0, -2, -2, false},
    {"bigHeader", 0, 14, 0xFFFFFF, kCentre, 0, -2, -2, false},
    {"header", 0, 10, 0xFFFFFF, kCentre, 0, -1, -1, false},
    {"smallHeader", 0, 8, 0xFFFFFF, kCentre, 3, -1, -1, false},
    {"subHeader", 1, 7, 0xFFFFFF, kCentre, 3, -2, -2, false},
    {"button", 0, 6, 0xFFFFFF, kCentre, 4, -1, -1, false},
    {"bigButton", 0, 8, 0xFFFFFF, kCentre, 4, -1, -1, false},
    {"bigButtonDim", 0, 8, 0xBBBBBB, kCentre, 4, -1, -1, false},
    {"description", 1, 5, 0xFFFFFF, kLeft, 3, -1, -1, false},
    {"smallDescription", 1, 4, 0xFFFFFF, kLeft, 3, -1, -1, false},
    {"bigDescription", 1, 7, 0xFFFFFF, kLeft, 3, -1, -1, false},
    {"popCap", 0, 6, 0xFFFFFF, kLeft, 3, -1, -1, false},
    {"mapTitle", 0, 14, 0xA8B2C4, kCentre, 0, -1, -1, false},
    {"underAttack", 1, 8, 0x532525, kCentre, 4, -1, -1, false},
    {"upgradeListHeader", 0, 10, 0xA8B2C4, kLeft, 0, -1, -1, false},
    {"upgradeHeader", 0, 10, 0x6A6242, kCentre, 0, -1, -1, false},
    {"scribeLabel", 0, 7, 0xA8B2C4, kCentre, 0, -1, -1, false},
    {"worldLabel", 0, 7, 0xA8B2C4, kLeft, 0, -1, -1, false},
    {"statPaneHeader", 0, 8, 0xA8B2C4, kLeft, 0, -1, -1, false},
    {"equipmentTabHeader", 0, 9, 0xA8B2C4, kLeft, 0, -1, -1, false},
    {"specialOffer", 0, 10, 0xC8C294, kLeft, 0, -1, -1, false},
    {"equipmentSlotLabel", 1, 6, 0xFFFFFF, kLeft, 4, -1, -1, false},
    {"forgeSlotLabel", 1, 5, 0xFFFFFF, kLeft, 4, -1, -1, false},
    {"enemyLabel", 1, 3, 0xFFFFFF, kCentre, 0, -1, -1, false},
    {"inGameCurrencyBuy", 0, 10, 0xD0C685, kLeft, 0, -1, -1, false},
    {"inGameCurrency", 0, 8, 0xFFFFFF, kLeft, 0, -1, -1, false},
    {"inGameCurrencySmall", 0, 7, 0xFFFFFF, kLeft, 0, -1, -1, false},
    {"crystalCurrency", 0, 8, 0xFFFFFF, kLeft, 0, -1, -1, false},
    {"crystalCurrencyBig", 0, 11, 0xFFFFFF, kLeft, 0, -1, -1, false},
    {"skillPointsCurrency", 0, 8, 0xFFFFFF, kLeft, 0, -1, -1, false},
    {"skillPointsButtonCurrency", 0, 10, 0xD0C685, kLeft, 0, -1, -1, false},
    {"crystalCurrencyIap", 0, 16, 0xA8B2C4, kLeft, 0, -1, -1, false},
    {"endGameStatLabel", 1, 10, 0xFFFFFF, kLeft, 3, -1, -1, false},
    {"endGameStatValue", 1, 10, 0xFFFFFF, kRight, 3, -1, -1, false},
    {"endGameBonusText", 0, 10, 0xFFFFFF, kCentre, 3, -1, -1, false},
    {"endGameCrystalReward", 0, 24, 0xFFFFFF, kLeft, 3, -1, -1, false},
    {"endGameCurrentLevel", 0, 16, 0xFFFFFF, kLeft, 3, -1, -1, false},
    {"endGameNextLevel", 0, 12, 0xFFFFFF, kRight, 3, -1, -1, false},
    {"endGameContinue", 1, 8, 0xFFFFFF, kCentre, 3, -1, -1, false},
    {"inGameMessage", 1, 5, 0xFFFFFF, kRight, 3, -1, -1, false},
    {"bigGlobalMessage", 1, 7, 0xFFFFFF, kCentre, 3, -1, -1, false},
    {"globalMessage", 1, 6, 0xFFFFFF, kCentre, 3, -1, -1, false},
    {"smallGlobalMessage", 1, 5, 0xFFFFFF, kCentre, 3, -1, -1, false},
    {"bigMessage", 0, 32, 0xCCDCE3, kCentre, 3, -1, -1, false},
    {"mediumMessage", 0, 16, 0xCCDCE3, kCentre, 3, -1, -1, false},
    {"optionLabel", 1, 8, 0xA7BEC7, kCentre, 3, -1, -1, false},
    {"optionValue", 1, 8, 0xFFFFFF, kCentre, 3, -1, -1, false},
    {"optionPrompt", 1, 6, 0xFFFFFF, kCentre, 3, -1, -1, false},
    {"hotKeys", 1, 6, 0xFFFFFF, kCentre, 3, -1, -1, false},
    {"levelTimer", 1, 6, 0xCCDCE3, kCentre, 3, -1, -1, false},
    {"damageNumbers", 1, 12, 0xFFFFFF, kCentre, 0, -1, -1, true},
    {"inputHeader", 0, 14, 0xFFFFFF, kCentre, 0, -2, -2, false},
}};

}  // namespace

std::span<const TextStyleRow> TextStyleTable::rows() { return kTextStyleRows; }

int TextStyleTable::registerAll() {
    for (const TextStyleRow& row : kTextStyleRows) {
        registerTextStyle(row.name, getDefaultFont(row.fontSlot), row.fontSize, row.color, row.align, row.shadow,
                          kShadowColor, float(row.lineSpacing), 0.0f, kShadowAlpha, float(row.shadowOffsetX),
                          float(row.shadowOffsetY));
    }
    return int(kTextStyleRows.size());
}

}  // namespace keld::game
