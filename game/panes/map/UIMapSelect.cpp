#include "game/panes/map/UIMapSelect.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEventIds.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/string/Strings.h"
#include "engine/data/Profile.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/ScrollPane.h"
#include "framework/screens/look/ScreenLook.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/campaign/world/MapLandData.h"
#include "game/panes/map/MapAmbience.h"
#include "game/services/IBattleHud.h"
#include "game/services/IGameState.h"
#include "game/services/IGameWindows.h"

namespace keld {

namespace {
namespace mapselect {

constexpr const char* kLookDocument = "panes_map";
constexpr const char* kLookScene = "panes_map";
constexpr const char* kMapTexture = "pvrc_realistic_map2.pvr";
constexpr int32_t kBackground = Button::kBackgroundId;
constexpr float kEdgeLineLength = 9999990.0f;
constexpr float kTouchCatcherSize = 999999.0f;
constexpr int32_t kCentre = 6;
constexpr float kFocusGrid = 20.0f;

UIMapSelect*& currentPane() {
    static UIMapSelect* pane = nullptr;
    return pane;
}

// The look's values, read once per pane; the built-in ones stand where the
// document names nothing.
struct LookValues {
    float glowAlpha = 0.7f;
    float glowScale = 0.75f;
    float treasureScale = 1.1f;
    int32_t treasureTint = 0xFDF44B;
    int32_t enemyTint = 0xB9A9A9;
    int32_t towerTint = 0x444444;
    int32_t attackTint = 0x532525;
    float decorationScale = 0.75f;
    float selectedScale = 1.05f;
    float statusMargin = 5.0f;
    float statusSpacing = 5.0f;
    float noticeSlide = 0.25f;
    std::string statusStyle = "description";
    std::string countdownStyle = "underAttack";
};

LookValues readLook() {
    LookValues look;
    const ScreenLook glow(kLookDocument, kLookScene, "mapMarker", "glow");
    look.glowAlpha = glow.number("a", look.glowAlpha);
    look.glowScale = glow.number("scale", look.glowScale);
    const ScreenLook treasure(kLookDocument, kLookScene, "mapMarker", "treasureGlow");
    look.treasureScale = treasure.number("scale", look.treasureScale);
    look.treasureTint = treasure.rgb("color", look.treasureTint);
    const ScreenLook icon(kLookDocument, kLookScene, "mapMarker", "icon");
    look.enemyTint = icon.rgb("enemyColor", look.enemyTint);
    look.selectedScale = icon.number("selectedScale", look.selectedScale);
    const ScreenLook tower(kLookDocument, kLookScene, "mapMarker", "tower");
    look.towerTint = tower.rgb("color", look.towerTint);
    look.decorationScale = tower.number("scale", look.decorationScale);
    const ScreenLook attack(kLookDocument, kLookScene, "mapMarker", "attack");
    look.attackTint = attack.rgb("color", look.attackTint);
    look.countdownStyle = attack.text("style", look.countdownStyle);
    const ScreenLook status(kLookDocument, kLookScene, "mapStatus", "text");
    look.statusStyle = status.text("style", look.statusStyle);
    look.statusMargin = status.number("margin", look.statusMargin);
    look.statusSpacing = status.number("spacing", look.statusSpacing);
    const ScreenLook notices(kLookDocument, kLookScene, "mapNotices", "self");
    look.noticeSlide = notices.number("slide", look.noticeSlide);
    return look;
}

MapLandData* landOf(int32_t id) { return dynamic_cast<MapLandData*>(gameState().getDataById(id)); }

Animation* tween(DisplayObject* object, Animation* a, float* value, int easing, float duration, float to,
                 float delay) {
    a->setAnimationTarget(object);
    a->setValueAddress(value);
    return globalAnimator().addAnimation(a, easing, 0, duration, to, delay);
}

Animation* tweenScale(DisplayObject* object, int axis, float to, float duration, int easing, float delay) {
    float* value = object->animatedScale(axis);
    if (!value) return nullptr;
    return tween(object, AnimationTemplated<FloatScaleTransform>::allocate(), value, easing, duration, to, delay);
}

Animation* tweenAlpha(DisplayObject* object, float to, float duration, int easing, float delay) {
    return tween(object, AnimationTemplated<FloatAlphaTransform>::allocate(), object->animatedAlpha(), easing,
                 duration, to, delay);
}

// The glows' endless turn about z: degrees per thirtieth of a second.
void turnEndlessly(DisplayObject* object, float degreesPerTick) {
    auto* a = AnimationTemplated<FloatRotationTransform>::allocate();
    a->setAnimationTarget(object);
    a->setValueAddress(&object->rotationZ);
    a->setContinuous(degreesPerTick);
    globalAnimator().addAnimation(a, kEaseLinear, 1, 1.0f, 0.0f, 0.0f);
}

Sprite* centredSprite(const char* texture, float scale) {
    auto* sprite = new Sprite(texture, 0.0f, 0.0f);
    sprite->setScale(scale, scale, 1.0f);
    sprite->setPivotAlign(kCentre, kCentre, -1);
    return sprite;
}

SpecificFunctor<UIMapSelect, Event*> handler(UIMapSelect* pane, void (UIMapSelect::*method)(Event*)) {
    return {pane, method};
}

// The game windows with refreshMapPane sent to the current map pane; every
// other request goes on to the windows installed before.
class MapRefreshWindows : public IGameWindows {
public:
    IGameWindows* previous = nullptr;
    bool installed = false;
    void installWindowTransitions() override {
        if (previous) previous->installWindowTransitions();
    }
    void refreshMapPane() override {
        if (UIMapSelect* pane = currentPane()) pane->refreshLands();
        if (previous) previous->refreshMapPane();
    }
};

MapRefreshWindows& refreshWindows() {
    static MapRefreshWindows windows;
    return windows;
}

}  // namespace mapselect
}  // namespace

struct UIMapSelect::Look : mapselect::LookValues {
    explicit Look(mapselect::LookValues values) : mapselect::LookValues(std::move(values)) {}
};

UIMapSelect* currentMapPane() { return mapselect::currentPane(); }

UIMapSelect::UIMapSelect(float newWidth, float newHeight) {
    className_ = "UIMapSelect";
    markerFocus = new FocusManager();
    noticeFocus = new FocusManager();
    // The build selects nothing; resize restores a selection itself.
    landGroup.selectOnAdd = false;
    // A tap on the selected marker turns it off and tells the group, which
    // then has nothing selected: onSelectionChanged clears the selection.
    landGroup.keepSelection = false;
    mapselect::currentPane() = this;
    look_ = std::make_unique<const Look>(mapselect::readLook());
    width = newWidth;
    height = newHeight;
    const Look& look = *look_;

    mapImage = new Sprite(mapselect::kMapTexture, 0.0f, 0.0f);
    mapImage->setDimensions(mapImage->width * kMapScale, mapImage->height * kMapScale);
    mapWidth_ = mapImage->width;
    mapHeight_ = mapImage->height;

    mapContent = new Sprite();
    mapContent->setDimensions(mapWidth_, mapHeight_ + extraHeight);
    buildSafeAreaExtension();

    markerLayer = new Sprite();
    markerLayer->setDimensions(mapWidth_, mapHeight_);
    mapContent->addChild(markerLayer);

    ambience_ = std::make_unique<MapAmbience>(*mapContent, *mapImage);
    addClouds(true);
    addBirdFlock();

    mapScrollPane = new ScrollPane(width, height);
    mapScrollPane->showScrollBars = false;
    mapScrollPane->setContent(mapContent);
    addChild(mapScrollPane);

    touchCatcher = new Button();
    touchCatcher->setChildColorAlpha(mapselect::kBackground, 0xFF0000, 0.0f, mapselect::kTouchCatcherSize,
                                     mapselect::kTouchCatcherSize);
    touchCatcher->addEventListener(Button::CLICKED, mapselect::handler(this, &UIMapSelect::clearSelection));
    mapContent->addChildAt(touchCatcher, 0);

    landGroup.addEventListener(ToggleManager::SELECTION_CHANGED,
                               mapselect::handler(this, &UIMapSelect::onSelectionChanged));

    noticeColumn = new Layout(0, 0.0f, 0.0f);
    noticeColumn->minHeight = height;
    noticeColumn->order = Layout::kOrderMirrored;
    noticeColumn->moveTime = look.noticeSlide;
    noticeColumn->childScale = 0;
    noticeColumn->enableFocusItems(nullptr);
    addChild(noticeColumn);
    if (FocusManager* columnFocus = noticeColumn->focusManagerOfLayout()) noticeFocus->addSubManager(columnFocus);

    conquestUnderlay = new Sprite("double_sided_underlay", 0.0f, 0.0f);
    conquestUnderlay->setColorHex(0x000000);
    addChild(conquestUnderlay);

    conquestBlock = new Layout(0, 0.0f, look.statusSpacing);
    conquestBlock->alignment = Layout::kAlignRight;
    conquestBlock->order = Layout::kOrderMirrored;
    addChild(conquestBlock);
    conquestText = new TextField(look.statusStyle);
    conquestText->setAlign(Layout::kAlignRight, -1);
    conquestBlock->addChild(conquestText);

    buildLandInfo();
    listening_ = true;
    GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, mapselect::handler(this, &UIMapSelect::onPostUpdate));
}

UIMapSelect::~UIMapSelect() {
    if (mapselect::currentPane() == this) mapselect::currentPane() = nullptr;
    if (listening_) {
        GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE,
                                          mapselect::handler(this, &UIMapSelect::onPostUpdate));
    }
    releaseLandInfo();
    if (noticeColumn && noticeColumn->getNumChildren() > 0) {
        gameState().unregisterEnvironmentPane(noticeColumn->getChildAt(0));
    }
    // The moved status block lives in the parent: it goes with the pane.
    if (conquestUnderlay && conquestUnderlay->parent && conquestUnderlay->parent != this) {
        conquestUnderlay->parent->destroyChild(conquestUnderlay);
    }
    if (conquestBlock && conquestBlock->parent && conquestBlock->parent != this) {
        conquestBlock->parent->destroyChild(conquestBlock);
    }
    ambience_.reset();
    landGroup.removeAllToggles();
    noticeFocus->destroy(false);
    markerFocus->destroy(false);
}

void UIMapSelect::buildSafeAreaExtension() {
    const IUIBounds* bounds = uiBounds();
    bool wider = false;
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    if (bounds) {
        const float scale = bounds->scale() > 0.0f ? bounds->scale() : 1.0f;
        const float safeWidth = bounds->width() / scale, safeHeight = bounds->height() / scale;
        left = bounds->getX();
        bottom = bounds->getY();
        right = bounds->getScreenWidth() - safeWidth - left;
        top = bounds->getScreenHeight() - safeHeight - bottom;
        wider = bounds->getScreenWidth() > safeWidth || bounds->getScreenHeight() > safeHeight;
    }
    if (!wider) {
        mapContent->addChild(mapImage);
        return;
    }
    extensionImage = new Sprite(mapselect::kMapTexture, 0.0f, 0.0f);
    extensionImage->setDimensions(mapWidth_, mapHeight_);
    extensionImage->setPivotAlign(mapselect::kCentre, mapselect::kCentre, -1);
    extensionImage->setScale(1.1f, 1.05f, 1.0f);
    extensionImage->setPosition(mapImage->x + mapWidth_ * 0.5f, mapImage->y + mapHeight_ * 0.5f, 0.0f);
    mapContent->addChild(extensionImage);
    mapContent->addChild(mapImage);

    struct Edge {
        float inset;
        const char* texture;
        float lineWidth, lineHeight, x, y;
    };
    const float contentWidth = mapContent->width, contentHeight = mapContent->height;
    const Edge edges[4] = {
        {top, "gradient_line_h", mapselect::kEdgeLineLength, top * 10.0f, -left, contentHeight + top},
        {bottom, "gradient_line_h", mapselect::kEdgeLineLength, bottom * 10.0f, -left, -bottom},
        {left, "gradient_line_v", left * 10.0f, mapselect::kEdgeLineLength, -left, -bottom},
        {right, "gradient_line_v", right * 10.0f, mapselect::kEdgeLineLength, contentWidth + right, -bottom},
    };
    for (int i = 0; i < 4; ++i) {
        const Edge& e = edges[i];
        if (!(e.inset > 0.0f)) continue;
        auto* line = new Sprite(e.texture, 0.0f, 0.0f);
        line->setDimensions(e.lineWidth, e.lineHeight);
        line->alpha = 1.0f;
        line->setColorHex(0x000000);
        line->setPivotAlign(mapselect::kCentre, mapselect::kCentre, -1);
        line->setPosition(e.x, e.y, 0.0f);
        mapContent->addChild(line);
        edgeLines[i] = line;
    }
}

void UIMapSelect::resize(float newWidth, float newHeight) {
    if (newWidth == width && newHeight == height) {
        refreshLands();
        return;
    }
    // The build forgets the selection; it comes back afterwards.
    const int32_t kept = selectedLandId;
    width = newWidth;
    height = newHeight;
    noticeColumn->minHeight = height;
    noticeColumn->arrange();
    mapScrollPane->setSize(width, height);
    addClouds(true);
    removeBirds();
    addBirdFlock();
    clearLands();
    refreshLands();
    if (kept >= 0) landGroup.toggleById(kept, true);
}

void UIMapSelect::addClouds(bool initial) { ambience_->addClouds(initial); }
void UIMapSelect::addBirdFlock() { ambience_->addBirdFlock(); }
void UIMapSelect::removeBirds() { ambience_->removeBirds(); }
void UIMapSelect::updateAmbience() { ambience_->updateAmbience(); }

ToggleButton* UIMapSelect::markerOf(int32_t landId) const {
    auto it = markers.find(landId);
    return it == markers.end() ? nullptr : it->second;
}

void UIMapSelect::clearLands() {
    markerLayer->destroyAllChildren();
    markers.clear();
    landGroup.removeAllToggles();
    markerFocus->clearItems();
}

void UIMapSelect::refreshLands() {
    const bool built = !markers.empty();
    if (!built) {
        if (noticeColumn->getNumChildren() > 0) gameState().unregisterEnvironmentPane(noticeColumn->getChildAt(0));
        noticeColumn->destroyAllChildren();
        if (Button* summary = createAttackSummaryButton()) noticeColumn->addChild(summary);

        std::set<int32_t> visible{MapLandData::kCastleLand};
        const int32_t missionIndex = gameState().profileInt("mainMissionIndex");
        for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
            const MapLandData* land = mapselect::landOf(id);
            if (!land) continue;
            if (land->daysHeld > 0 || (id == MapLandData::kCastleLand && missionIndex > 0)) {
                visible.insert(id);
                visible.insert(land->linkedLands.begin(), land->linkedLands.end());
            }
        }
        const bool everyLand = gameState().freePurchaseSwitch();
        int32_t noticeIndex = 1;
        for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
            if (!everyLand && !visible.count(id)) continue;
            MapLandData* land = mapselect::landOf(id);
            if (!land || (land->mapX == 0.0f && land->mapY == 0.0f)) continue;
            if (land->pendingCrystals > 0) {
                if (Button* notice = createRewardNotice(*land)) {
                    noticeColumn->addChildAt(notice, noticeIndex);
                    const float t = float(noticeIndex + 1) * 0.75f - 0.25f;
                    ++noticeIndex;
                    const float shown = notice->alpha;
                    notice->alpha = 0.0f;
                    mapselect::tweenAlpha(notice, shown, 0.25f, kEaseLinear, t);
                }
            }
            buildMarker(*land);
            if (land->numTreasures > 0) {
                if (Button* notice = createTreasureNotice(*land)) {
                    noticeColumn->addChildAt(notice, noticeIndex);
                    const float t = float(noticeIndex + 1) * 0.75f - 0.25f;
                    ++noticeIndex;
                    const float shown = notice->alpha;
                    notice->alpha = 0.0f;
                    mapselect::tweenAlpha(notice, shown, 0.25f, kEaseLinear, t);
                }
            }
        }
        scrollToOpen();
    }
    showSelectionLook(built);
    placeStatus();
    refreshLandInfo();
}

void UIMapSelect::scrollToOpen() {
    mapScrollPane->scrollTo(kEaseRegularOut, 0.0f, 0.0f, 0.0f, 0.0f);
    selectedLandId = -1;
    landGroup.deselectAll();
    mapScrollPane->scrollTo(kEaseRegularOut, mapWidth_, mapHeight_, 2.0f, 0.0f);
    const MapLandData* current = gameState().currentMapLand();
    if (!current) return;
    float fx = current->mapX, fy = current->mapY;
    if (fx == 0.0f && fy == 0.0f) {
        const MapLandData* castle = mapselect::landOf(MapLandData::kCastleLand);
        fx = castle ? castle->mapX : 0.0f;
        fy = castle ? castle->mapY : 0.0f;
    }
    mapScrollPane->scrollTo(kEaseRegularOut, mapWidth_ * fx - width * 0.5f, mapHeight_ * (1.0f - fy) - height * 0.5f,
                            0.0f, 0.0f);
}

void UIMapSelect::buildMarker(MapLandData& land) {
    const Look& look = *look_;
    const bool held = land.landKind == MapLandData::kCastle || land.daysHeld > 0;
    const bool bright = land.landKind == MapLandData::kCastle || land.landKind == MapLandData::kEnemyKeep;
    const char* iconName = land.missionType == 4 ? "obelisk_icon"
                           : bright              ? "map_keep"
                           : held                ? "ally_land"
                                                 : "enemy_land";

    auto* marker = new ToggleButton();
    marker->buttonId = land.type;
    marker->setChildTexture(mapselect::kBackground, iconName, 0.0f, 0.0f, 0.0f, 0.0f);
    marker->layout();
    marker->setPosition(mapWidth_ * land.mapX, mapHeight_ * land.mapY, 0.0f);
    marker->addEventListener(DisplayObject::FOCUS_GAINED, mapselect::handler(this, &UIMapSelect::onLandFocused));
    DisplayObject* icon = marker->background();
    marker->setPivotAlign(mapselect::kCentre, mapselect::kCentre, -1);
    if (icon) {
        icon->setPivotAlign(mapselect::kCentre, mapselect::kCentre, -1);
        if (!held) icon->setColorHex(look.enemyTint);
        icon->setPosition(marker->width * 0.5f, marker->height * 0.5f, icon->z);
    }
    markerLayer->addChild(marker);
    markers[land.type] = marker;
    landGroup.addToggle(marker);
    markerFocus->addItem(marker, int32_t(land.mapX * mapselect::kFocusGrid), int32_t(-land.mapY * mapselect::kFocusGrid));

    auto insertBelowIcon = [&](Sprite* sprite) {
        sprite->setPosition(marker->width * 0.5f, marker->height * 0.5f, 0.0f);
        const int32_t at = icon ? marker->getChildIndex(icon) : -1;
        if (at >= 0) marker->addChildAt(sprite, at);
        else marker->addChild(sprite);
    };
    Sprite* glow = mapselect::centredSprite(bright ? "hero_glow2" : "hero_glow1", look.glowScale);
    glow->alpha = look.glowAlpha;
    if (!held) glow->setColorHex(0x000000);
    insertBelowIcon(glow);
    if (bright) mapselect::turnEndlessly(glow, localRandomFloat(0.4f, 0.7f));

    if (land.numTreasures > 0) {
        Sprite* treasure = mapselect::centredSprite("hero_glow2", look.treasureScale);
        treasure->alpha = look.glowAlpha;
        treasure->setColorHex(look.treasureTint);
        insertBelowIcon(treasure);
        mapselect::turnEndlessly(treasure, localRandomFloat(0.4f, 0.7f));
    }

    Sprite* village = nullptr;
    if (land.isVillage) {
        village = mapselect::centredSprite("map_village", look.decorationScale);
        village->setPosition(marker->x - marker->width * 0.5f - village->width * village->scaleX * 0.5f + 2.0f,
                             marker->y + localRandomFloat(-3.0f, 3.0f), 0.0f);
        markerLayer->addChildAt(village, 0);
    }
    if (!held) decorateEnemyLand(land, *marker, village);
    const bool endlessCastle = land.landKind == MapLandData::kCastle && gameState().isCurrentMissionEndless();
    if (held && land.underAttack >= 0 && !endlessCastle) decorateAttack(land, *marker, village);
}

Sprite* UIMapSelect::addSiegeTower(ToggleButton& marker, Sprite* village) {
    const Look& look = *look_;
    auto* tower = new Sprite("map_enemy_tower", 0.0f, 0.0f);
    tower->setName("outpost");
    tower->setScale(look.decorationScale, look.decorationScale, 1.0f);
    tower->setColorHex(look.towerTint);
    const float towerWidth = tower->width * tower->scaleX, towerHeight = tower->height * tower->scaleY;
    if (village) {
        village->setPosition(village->x + 2.0f, village->y - 4.0f, village->z);
        const float r = localRandomFloat(-3.0f, 3.0f);
        const float r2 = localRandomFloat(-3.0f, 3.0f);
        tower->setPosition(village->x - towerWidth * 0.9f + r,
                           village->y + village->height * village->scaleY * 0.5f - towerHeight * 0.3f + r2, 0.0f);
        markerLayer->addChildAt(tower, 0);
    } else {
        const float x = -towerWidth + localRandomFloat(0.0f, 3.0f);
        const float y = (marker.height - towerHeight) * 0.5f + localRandomFloat(-3.0f, 3.0f);
        tower->setPosition(x, y, 0.0f);
        marker.addChild(tower);
    }
    return tower;
}

void UIMapSelect::decorateEnemyLand(MapLandData& land, ToggleButton& marker, Sprite*& village) {
    if (land.missionType == 1 && land.type != MapLandData::kEnemyKeepLand) addSiegeTower(marker, village);
    const float w = marker.width;
    const float offsetX = localRandomFloat(w * 0.7f, w * 0.9f);
    const float offsetY = localRandomFloat(5.0f, 10.0f);
    marker.setIconAt("map_enemy_flag", 1.0f, offsetX, offsetY);
    DisplayObject* flag = marker.icon();
    if (!flag) return;
    flag->setColorHex(0x000000);
    flag->setRotationZ(localRandomFloat(-3.0f, 3.0f));
    if (DisplayObject* icon = marker.background()) {
        const int32_t at = marker.getChildIndex(icon);
        if (at >= 0) marker.setChildIndex(flag, at);
    }
    // The record has one hidden flag for both: a land off the map and an
    // icon drawn without its keep.
    if (land.isHidden) {
        if (DisplayObject* icon = marker.background()) icon->alpha = 0.0f;
        const float hx = localRandomFloat(-5.0f, 5.0f);
        const float hy = localRandomFloat(-5.0f, 5.0f);
        marker.setIconPosition(hx, hy);
        marker.layout();
    }
}

void UIMapSelect::decorateAttack(MapLandData& land, ToggleButton& marker, Sprite* village) {
    const Look& look = *look_;
    if (completeTutorialStep(kAttackTutorialStep)) battleHud().showTutorialHint(kAttackTutorialStep, nullptr);

    auto* countdown = new TextField(look.countdownStyle);
    char days[16];
    std::snprintf(days, sizeof(days), "%d", land.underAttack);
    countdown->setText(days);
    countdown->width = std::max(10.0f, countdown->getTextWidth(false));
    countdown->setPivotAlign(mapselect::kCentre, mapselect::kCentre, -1);
    countdown->setPosition(marker.width + countdown->width * 0.5f, marker.height * 0.5f, 0.0f);
    marker.addChild(countdown);

    const bool tower = land.missionType == 2 && addSiegeTower(marker, village) != nullptr;

    auto* sign = new Sprite("map_enemy_attack", 0.0f, 0.0f);
    sign->setName("outpost");
    sign->setColorHex(look.attackTint);
    sign->setPivotAlign(3, mapselect::kCentre, -1);
    sign->setPosition(marker.width * 0.5f, marker.height * 0.5f, 0.0f);
    marker.addChild(sign);
    if (localRandomChance(0.5f)) {
        sign->setRotationZ(localRandomFloat(-20.0f, 20.0f));
        sign->pivotX += tower ? 30.0f : 20.0f;
    } else {
        sign->setRotationZ(localRandomFloat(80.0f, 130.0f));
        sign->pivotX += 20.0f;
    }
    const float p = sign->pivotX;
    const float s = localRandomSign();
    const float a = localRandomFloat(3.0f, 5.0f);
    const float d = localRandomFloat(1.5f, 2.2f);
    const float start = localRandomFloat(0.0f, 0.75f);
    sign->pivotX = s > 0.0f ? p : p + a;
    if (Animation* jab = mapselect::tween(sign, AnimationTemplated<FloatRegistrationTransform>::allocate(),
                                          &sign->pivotX, kEaseLinear, d, s > 0.0f ? p + a : p, start)) {
        jab->setRepeat(0, -1, d, 0.0f);
    }

    float pulseDelay = 0.0f;
    if (land.newMission != 0) {
        const float drop = localRandomFloat(0.8f, 1.4f);
        const float signScaleX = sign->scaleX, signScaleY = sign->scaleY;
        sign->setScale(signScaleX * 2.0f, signScaleY * 2.0f, sign->scaleZ);
        mapselect::tweenScale(sign, 0, signScaleX, 0.2f, kEaseRegularIn, drop);
        mapselect::tweenScale(sign, 1, signScaleY, 0.2f, kEaseRegularIn, drop);
        const float signAlpha = sign->alpha, countdownAlpha = countdown->alpha;
        sign->alpha = 0.0f;
        countdown->alpha = 0.0f;
        mapselect::tweenAlpha(sign, signAlpha, 0.0f, kEaseLinear, drop);
        mapselect::tweenAlpha(countdown, countdownAlpha, 0.2f, kEaseRegularIn, drop);
        land.newMission = 0;
        pulseDelay = 0.2f + drop;
    }
    if (land.underAttack == 0) {
        for (int axis = 0; axis < 2; ++axis) {
            const float now = axis == 0 ? countdown->scaleX : countdown->scaleY;
            if (Animation* pulse = mapselect::tweenScale(countdown, axis, now * 1.1f, 1.0f, kEaseLinear, pulseDelay)) {
                pulse->setRepeat(0, -1, 1.0f, 0.0f);
            }
        }
    }
}

void UIMapSelect::showSelectionLook(bool animate) {
    const float selected = look_->selectedScale;
    for (const auto& [id, marker] : markers) {
        if (!mapselect::landOf(id)) continue;
        DisplayObject* icon = marker->background();
        if (!icon) continue;
        const float target = id == selectedLandId ? selected : 1.0f;
        if (icon->scaleX == target && icon->scaleY == target) continue;
        const float duration = animate ? 0.5f : 0.0f;
        mapselect::tweenScale(icon, 0, target, duration, kEaseRegularOut, 0.0f);
        mapselect::tweenScale(icon, 1, target, duration, kEaseRegularOut, 0.0f);
    }
}

void UIMapSelect::placeStatus() {
    const Look& look = *look_;
    conquestText->setText(formatFloat("%.0f", gameState().getConquestRatio() * 100.0f) + "% Conquered\n");
    // A text field draws within its width: the line's own.
    conquestText->width = conquestText->getTextWidth(false);
    conquestBlock->arrange();
    if (parent && conquestUnderlay->parent != parent) {
        parent->addChild(conquestUnderlay);
        parent->addChild(conquestBlock);
    }
    conquestUnderlay->setDimensions(2.0f * conquestBlock->width, conquestBlock->height + 8.0f);
    const float margin = look.statusMargin;
    noticeColumn->setPosition(margin, height - noticeColumn->height - margin, noticeColumn->z);
    conquestBlock->setPosition(width - conquestBlock->width - margin,
                               height - conquestBlock->height - 2.0f * margin + statusOffsetY, conquestBlock->z);
    conquestUnderlay->setPosition(conquestBlock->x - 20.0f,
                                  conquestBlock->y + (conquestBlock->height - conquestUnderlay->height) * 0.5f,
                                  conquestUnderlay->z);
}

void UIMapSelect::clearSelection(Event*) {
    selectedLandId = -1;
    landGroup.deselectAll();
    refreshLands();
}

void UIMapSelect::onSelectionChanged(Event*) {
    const int32_t id = landGroup.getSelectedId();
    if (id == selectedLandId) {
        clearSelection(nullptr);
        return;
    }
    selectedLandId = id;
    refreshLands();
}

void UIMapSelect::onLandFocused(Event* event) {
    if (!event) return;
    auto* button = dynamic_cast<Button*>(event->target);
    const int32_t id = button ? button->buttonId : -1;
    const bool focused = event->type == DisplayObject::FOCUS_GAINED;
    const bool isMarker = button && markerOf(id) == button;
    if (const MapLandData* land = mapselect::landOf(id)) {
        mapScrollPane->scrollTo(kEaseRegularOut, mapWidth_ * land->mapX - width * 0.5f,
                                mapHeight_ * (1.0f - land->mapY) - height * 0.5f, 0.25f, 0.0f);
        if (!focused && !isMarker && button->actionId == kNoticeSelects) {
            landGroup.toggleById(id, false);
            onSelectionChanged(nullptr);
        }
    }
    if (!focused) GameTutorialCue::dismissCue(kNoticeTutorialCue, false, 0.0f);
}

void UIMapSelect::onPostUpdate(Event*) {
    // Only on a display list that is drawn: a hidden map keeps its sky.
    if (layer && isVisibleInHierarchy()) updateAmbience();
}

void UIMapSelect::installRefreshHook() {
    mapselect::MapRefreshWindows& windows = mapselect::refreshWindows();
    if (windows.installed) return;
    IGameWindows* now = &gameWindows();
    windows.previous = now == &windows ? nullptr : now;
    windows.installed = true;
    setGameWindows(&windows);
}

void UIMapSelect::removeRefreshHook() {
    mapselect::MapRefreshWindows& windows = mapselect::refreshWindows();
    if (!windows.installed) return;
    windows.installed = false;
    if (&gameWindows() == &windows) setGameWindows(windows.previous);
    windows.previous = nullptr;
}

}  // namespace keld
