#pragma once
// The generic in-app store window: "Store" over a scrolling list of the
// store's products (title, description and price per row), optionally ended
// by a "Restore Purchases" row. A row press starts a purchase through the
// current IStore, the restore row a restore; the window shows the "loading"
// prompt while the product list loads or a purchase or restore runs, grants
// what was bought and reports the outcome. Its only state of its own is the
// store state, kept in the object tag (0 waiting for products, 1 ready,
// 2 purchase running, 3 restore running). Its look comes from the bundle's
// "store.keld"; sizes that follow the screen are the code's.

#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/ui/windows/Window.h"

namespace keld {

class AppStoreProduct;
class Button;
class List;

class GameIAPWindow : public Window {
public:
    static constexpr int16_t kWaitingForProducts = 0;
    static constexpr int16_t kReady = 1;
    static constexpr int16_t kPurchaseRunning = 2;
    static constexpr int16_t kRestoreRunning = 3;
    // A purchase event grants at most this many units (one log line beyond).
    static constexpr int32_t kMaxGrantedQuantity = 100;

    GameIAPWindow();
    ~GameIAPWindow() override;

    // --- Virtual operations added, in slot order ----------------------------------------
    virtual void requestProducts();
    virtual void clearProductRows();
    virtual void buildProductRows();
    virtual void restorePurchases();
    virtual void onProductRowClicked(Event* event);
    virtual void purchaseProduct(const std::string& productId);
    virtual void onProductPurchased(const std::string& productId);
    virtual Button* createProductRow(const AppStoreProduct& product);
    virtual Button* createRestoreRow();

    // --- Overrides ---------------------------------------------------------------------------
    // The store state: 0 to 3; any other value is refused.
    void setTag(int16_t tag) override;
    // The store's events; any other goes to the display object's hook.
    void onEvent(Event* event) override;
    void onOpened() override;
    void onClosed() override;

    // --- Fields, in declaration order ------------------------------------------------------
    bool rowsBuilt = false;
    bool showRestoreRow = false;
    TypedReference<List> productList;

private:
    void onStoreEvent(Event* event) { onEvent(event); }
    void onRestoreRowClicked(Event*) { restorePurchases(); }
    // A row's background and click; the caller adds its text.
    Button* makeRow(const std::string& name, void (GameIAPWindow::*onClick)(Event*));

    TypedReference<EventDispatcher> store_;
    // The rows' look, read once from the document.
    struct RowLook {
        int32_t rgb = 0x000088;
        float alpha = 1.0f;
        float height = 80.0f;
        float boughtAlpha = 0.5f;
        std::string font = "Arial.ttf";
        int32_t textSize = 6;
        int32_t textRgb = 0xFFFFFF;
        float lineSpacing = 2.0f;
        float inset = 5.0f;
    };
    RowLook rowLook_;
    void addRowText(Button& row, const std::string& text, bool wrap) const;
};

}  // namespace keld
