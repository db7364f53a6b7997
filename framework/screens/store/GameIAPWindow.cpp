// The store window: building, the store state, the product rows and the
// store's events.
#include "framework/screens/store/GameIAPWindow.h"

#include <vector>

#include "engine/app/AppStoreProduct.h"
#include "engine/app/Store.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/Log.h"
#include "engine/core/os/Mutex.h"
#include "engine/data/Profile.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/List.h"
#include "framework/currency/GameCurrency.h"
#include "framework/screens/look/ScreenLook.h"

namespace keld {

namespace {

constexpr std::string_view kStoreDocument = "store";
constexpr std::string_view kStoreLookScene = "store_look";
constexpr const char* kStoreLoadingKey = "loading";
// The text field's horizontal codes.
constexpr int32_t kStoreAlignLeft = 2;
constexpr int32_t kStoreAlignCentre = 6;

ScreenLook storeLook(std::string_view templateName, std::string_view part) {
    return ScreenLook(kStoreDocument, kStoreLookScene, templateName, part);
}

bool storeHasProducts(IStore& store) {
    ScopedLock lock(IStore::productLock());
    return !store.products.empty();
}

// "Error: " and the text, or the prompt of the key when there is no text.
void showStoreError(const std::string& error, const char* promptKey) {
    if (error.empty()) {
        showPrompt(promptKey);
    } else {
        showAlert("Error: " + escapeLabelArgument(error));
    }
}

}  // namespace

GameIAPWindow::GameIAPWindow() {
    // 1.
    className_ = "GameIAPWindow";
    ScreenLook::registerTextStyles(kStoreDocument, kStoreLookScene);

    // 2-3. A share of the UI bounds; the close button, the background.
    const SafeAreaBounds& bounds = safeAreaBounds();
    const float share = storeLook("storeWindow", "self").number("share", 0.9f);
    const float w = bounds.getWidth() * share, h = bounds.getHeight() * share;
    const ScreenLook close = storeLook("storeWindow", "closeButton");
    const float closeWidth = close.number("w", 30.0f), closeHeight = close.number("h", 30.0f);
    setChildColor(kCloseButtonId, close.rgb("color", 0x990000), closeWidth, closeHeight);
    const ScreenLook back = storeLook("storeWindow", "background");
    setChildColorAlpha(kBackgroundId, back.rgb("color", 0x444444), back.number("a", 1.0f), w, h);
    setSize(w, h);

    // 4. The title across the top, centred on the close button's height.
    const ScreenLook title = storeLook("storeWindow", "title");
    setChildText(kTitleId, "Store", title.text("font", "Arial.ttf"), int32_t(title.number("size", 10.0f)),
                 title.rgb("color", 0xFFFFFF));
    if (TextField* text = getTitleField()) {
        text->width = w - 2.0f * marginX;
        text->invalidateAnimated(AnimatedProperty::Dimension);
        text->setAlign(kStoreAlignCentre, -1);
        titleOffsetY = (text->getTextHeight(false) - closeHeight) * 0.5f;
    }

    // 5. The list below the title, marginY above the bottom (y points up).
    const ScreenLook look = storeLook("storeWindow", "list");
    auto* list = new List(List::kVertical, w - 2.0f * marginX, h - marginY - closeHeight - 2.0f * marginY);
    list->margin = look.number("margin", 5.0f);
    list->spacing = look.number("spacing", 5.0f);
    list->setChildColorAlpha(kBackgroundId, look.rgb("color", 0x000000), look.number("a", 0.6f), list->width,
                             list->height);
    list->setPosition(marginX, marginY, 0.0f);
    addChild(list);
    productList.reset(list);
    if (FocusManager* focus = windowFocusManager()) focus->addItem(list, 0, 0);

    // 6. The close button drawn last.
    if (Button* button = getCloseButton()) setChildIndex(button, getNumChildren() - 1);
    layout();
    const Vector2 centre = centredPosition();
    setPosition(centre.x, centre.y, z);

    const ScreenLook row = storeLook("storeRow", "self");
    const ScreenLook rowText = storeLook("storeRow", "text");
    rowLook_.rgb = row.rgb("color", rowLook_.rgb);
    rowLook_.alpha = row.number("a", rowLook_.alpha);
    rowLook_.height = row.number("h", rowLook_.height);
    rowLook_.boughtAlpha = row.number("boughtAlpha", rowLook_.boughtAlpha);
    rowLook_.font = rowText.text("font", rowLook_.font);
    rowLook_.textSize = int32_t(rowText.number("size", float(rowLook_.textSize)));
    rowLook_.textRgb = rowText.rgb("color", rowLook_.textRgb);
    rowLook_.lineSpacing = rowText.number("lineSpacing", rowLook_.lineSpacing);
    rowLook_.inset = rowText.number("inset", rowLook_.inset);

    // 7.
    IStore* store = IStore::getInstance();
    store->addEventListenerForAll(SpecificFunctor<GameIAPWindow, Event*>(this, &GameIAPWindow::onStoreEvent));
    store_.reset(store);
}

GameIAPWindow::~GameIAPWindow() {
    if (EventDispatcher* store = store_.get()) store->removeEventListenersOf(this);
    if (FocusManager* focus = windowFocusManager()) focus->clearItems();
}

// --- The store state -------------------------------------------------------------------------------------

void GameIAPWindow::setTag(int16_t tag) {
    if (tag < kWaitingForProducts || tag > kRestoreRunning) return;
    Window::setTag(tag);
    switch (tag) {
        case kWaitingForProducts: showPrompt(kStoreLoadingKey, 1); break;
        case kReady:
            closeWindowNamed(kStoreLoadingKey);
            buildProductRows();
            break;
        default: showPrompt(kStoreLoadingKey); break;
    }
}

void GameIAPWindow::requestProducts() {
    IStore::getInstance()->requestProducts();
    setTag(kWaitingForProducts);
}

void GameIAPWindow::onOpened() {
    Window::onOpened();
    IStore* store = IStore::getInstance();
    if (!store->productIds.empty() && !storeHasProducts(*store)) {
        requestProducts();
    } else {
        setTag(kReady);
    }
}

void GameIAPWindow::onClosed() { Window::onClosed(); }

// --- Rows --------------------------------------------------------------------------------------------------

void GameIAPWindow::clearProductRows() {
    rowsBuilt = false;
    if (List* list = productList.get()) list->clear();
}

void GameIAPWindow::buildProductRows() {
    IStore* store = IStore::getInstance();
    List* list = productList.get();
    if (rowsBuilt || !list || !storeHasProducts(*store)) return;
    // Last identifier first.
    const std::vector<std::string> ids = store->productIds;
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        const AppStoreProduct* product = store->getProduct(*id);
        if (!product) continue;
        if (Button* row = createProductRow(*product)) list->addItem(row, true);
    }
    if (showRestoreRow) {
        if (Button* row = createRestoreRow()) list->addItem(row, true);
    }
    rowsBuilt = true;
}

Button* GameIAPWindow::makeRow(const std::string& name, void (GameIAPWindow::*onClick)(Event*)) {
    const List* list = productList.get();
    auto* row = new Button();
    row->setName(name);
    const float rowWidth = list ? list->width - 2.0f * list->margin : width;
    row->setChildColorAlpha(kBackgroundId, rowLook_.rgb, rowLook_.alpha, rowWidth, rowLook_.height);
    row->setSize(rowWidth, rowLook_.height);
    row->addEventListener(Button::CLICKED, SpecificFunctor<GameIAPWindow, Event*>(this, onClick));
    return row;
}

// Left-aligned, inset from the left edge, centred on the row's height.
void GameIAPWindow::addRowText(Button& row, const std::string& text, bool wrap) const {
    auto* field = new TextField(rowLook_.font, rowLook_.textSize);
    field->setWordWrap(wrap);
    field->width = row.width - 2.0f * rowLook_.inset;
    field->invalidateAnimated(AnimatedProperty::Dimension);
    field->setColorHex(rowLook_.textRgb);
    field->setAlign(kStoreAlignLeft, -1);
    field->setLineSpacing(rowLook_.lineSpacing);
    // Shown as given: a store's texts are never a format or markup.
    field->setText(text);
    field->setPosition(rowLook_.inset, row.height * 0.5f - field->getTextHeight(false) * 0.5f, 0.0f);
    row.addChild(field);
}

Button* GameIAPWindow::createProductRow(const AppStoreProduct& product) {
    Button* row = makeRow(product.productId, &GameIAPWindow::onProductRowClicked);
    addRowText(*row, product.title + ": " + product.description + "\n" + product.priceForFont(rowLook_.font), true);
    IStore* store = IStore::getInstance();
    if (!store->isConsumable(product.productId) && store->isPurchased(product.productId)) {
        row->alpha = rowLook_.boughtAlpha;
        row->invalidateAnimated(AnimatedProperty::Alpha);
        row->setEnabled(false);
    }
    return row;
}

Button* GameIAPWindow::createRestoreRow() {
    Button* row = makeRow("restore", &GameIAPWindow::onRestoreRowClicked);
    addRowText(*row, "Restore Purchases", false);
    return row;
}

// --- Purchases ---------------------------------------------------------------------------------------------

void GameIAPWindow::onProductRowClicked(Event* event) {
    auto* row = event ? dynamic_cast<DisplayObject*>(event->target) : nullptr;
    if (row) purchaseProduct(row->getName());
}

void GameIAPWindow::purchaseProduct(const std::string& productId) {
    IStore* store = IStore::getInstance();
    if (!store->canMakePayments()) {
        showPrompt("IAP.permissionsError");
        return;
    }
    store->purchaseProduct(productId, 1);
    if (!productId.empty()) setTag(kPurchaseRunning);
}

void GameIAPWindow::restorePurchases() {
    IStore* store = IStore::getInstance();
    if (!store->canMakePayments()) {
        showPrompt("IAP.permissionsError");
        return;
    }
    store->restorePurchases();
    setTag(kRestoreRunning);
}

void GameIAPWindow::onProductPurchased(const std::string& productId) {
    GameCurrency::grantProductReward(productId, GameCurrency::CURRENT_WALLET);
    Profile::saveCurrent();
    showPrompt("IAP.purchaseComplete");
}

// --- The store's events ------------------------------------------------------------------------------------

void GameIAPWindow::onEvent(Event* event) {
    if (!event) return;
    if (!store_.get() || event->target != store_.get()) {
        Window::onEvent(event);
        return;
    }
    const auto* data = dynamic_cast<const DataEvent*>(event);
    const std::string error = data ? data->getString("error") : std::string();
    switch (event->type) {
        case IStore::PRODUCTS_RECEIVED_EVENT:
            // Only an answer the window waits for counts.
            if (getTag() != kWaitingForProducts) return;
            setTag(kReady);
            break;
        case IStore::PRODUCTS_REQUEST_FAILED_EVENT:
            if (isOpen()) showStoreError(error, "IAP.connectionError");
            setTag(kReady);
            break;
        case IStore::PURCHASE_PRODUCT_SUCCESS_EVENT: {
            const std::string productId = data ? data->getString("productId") : std::string();
            int32_t quantity = data ? data->getInt("quantity") : 0;
            // The count comes from outside: none below 1, at most the cap.
            if (quantity > kMaxGrantedQuantity) {
                logMessage("GameIAPWindow - A purchase of %d units of %s: %d granted", quantity, productId.c_str(),
                           kMaxGrantedQuantity);
                quantity = kMaxGrantedQuantity;
            }
            if (!productId.empty()) {
                for (int32_t i = 0; i < quantity; ++i) onProductPurchased(productId);
            }
            setTag(kReady);
            break;
        }
        case IStore::PURCHASE_PRODUCT_CANCELED_EVENT:
        case IStore::RESTORE_PURCHASES_FINISHED_EVENT:
        case IStore::RESTORE_PURCHASES_FAILED_EVENT: setTag(kReady); break;
        case IStore::PURCHASE_PRODUCT_FAILED_EVENT:
            showStoreError(error, "IAP.purchaseError");
            setTag(kReady);
            break;
        default: break;
    }
    Window::onEvent(event);
}

}  // namespace keld
