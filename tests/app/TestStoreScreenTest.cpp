/*
 * Drives the purchase screen with real SDL mouse events and checks the pixels, the texts shown and
 * what the purchase listener hears. The fixture sets up a window, a store with one product and a
 * game button filling the window, then adds the store screen. Clicks are only queued; Frames pumps
 * them, ticks the engine, updates the store and draws, so a test must run frames before it looks
 * at a result. Counted game clicks tell which layer took a touch.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>

#include "app/TestStoreScreen.h"
#include "platform/sdk/store/DesktopStore.h"
#include "tests/framework/ScratchDir.h"
#include "tests/platform/window/TestScreens.h"

namespace {

using namespace sdk::store;

struct Item : IShopItem {
    std::string getInAppId() override { return "gold"; }
    int getProductType() override { return kConsumable; }
    void update(const std::string&, const std::string&, const std::string&) override {}
};

struct Listener : IPurchaseProcessor {
    std::vector<std::string> heard;
    void processPurchase(std::shared_ptr<IProduct> product) override { heard.push_back("bought " + product->getSku()); }
    void purchaseFailed(const std::string& id, const std::string&) override { heard.push_back("failed " + id); }
    void purchaseCanceled(const std::string& id) override { heard.push_back("canceled " + id); }
};

void Click(int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

// The game's screen under the purchase screen: a button over the whole window.
struct StoreScreen : ::testing::Test {
    static constexpr int kWidth = 540, kHeight = 960;
    testsupport::ScratchDir dir{"delvmar-store-screen-"};
    windowtest::Screen screen{kWidth, kHeight};
    ui::EventSystem* events = ui::CreateEventSystem();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<Item> gold = std::make_shared<Item>();
    std::shared_ptr<DesktopStore> store;
    int gameClicks = 0;

    void SetUp() override {
        // The temporary stream closes at the end of this statement, so the catalog is fully
        // written before the store is given its path.
        std::ofstream(dir.path / "catalog.json")
            << R"({"products": [{"id": "gold", "price": "$0.99", "currency": "USD", "title": "Gold pack"}]})";
        DesktopStoreOptions options{(dir.path / "catalog.json").string(), (dir.path / "store.json").string()};
        options.playerChooses = true;
        store = std::make_shared<DesktopStore>(options);
        store->init({gold}, listener, "key", nullptr, nullptr);
        auto* game = ui::AddButton(screen.Place("Game", 0, 0, kWidth, kHeight));
        ui::AddImage(game->GetComponent<ui::RectTransform>(), {1, 1, 1, 1});
        game->onClick.AddListener([this] { ++gameClicks; });
        app::MakeTestStoreScreen(store);
    }
    pictures::Picture Frames(int n) {
        pictures::Picture shot;
        // Events go first so that the tick already sees the clicks, and drawing goes last so that
        // the pixels show the state after the store's update. Sixty frames make one second of
        // store time.
        for (int i = 0; i < n; ++i) {
            screen.presenter->PumpEvents();
            screen.engine.Tick(1.0 / 60.0);
            store->Update(1.0 / 60.0);
            screen.presenter->Draw();
        }
        screen.presenter->ReadPixels(shot);
        return shot;
    }
    // The centre of the named rectangle in window pixels (from the top left).
    static std::pair<int, int> CentreOf(const char* name) {
        auto* go = engine::GameObject::Find(name);
        if (go == nullptr) return {-1, -1};
        engine::Vector2 corners[4];
        go->GetComponent<ui::RectTransform>()->GetWorldCorners(corners);
        // Opposite corners are averaged, and y is flipped because the corners are measured from
        // the bottom: heights 100 and 200 average 150, which becomes 960 - 150 = 810 from the top.
        return {static_cast<int>((corners[0].x + corners[2].x) / 2),
                kHeight - static_cast<int>((corners[0].y + corners[2].y) / 2)};
    }
    static const ui::Text* TextOf(const char* name) {
        auto* go = engine::GameObject::Find(name);
        return go != nullptr ? go->GetComponent<ui::Text>() : nullptr;
    }
};

TEST_F(StoreScreen, ThePlayersButtonEndsThePurchaseAndTheScreenTakesEveryTouchWhileOpen) {
    const windowtest::Rgba white{255, 255, 255, 255};
    EXPECT_TRUE(windowtest::IsFlat(Frames(2)));  // nothing over the game without a purchase
    struct Case {
        const char* button;
        const char* state;  // after the press, until the purchase's second is up
        const char* heard;
    };
    const Case cases[] = {
        {"Cancel", "Cancelling...", "canceled gold"},
        {"Fail", "Failing...", "failed gold"},
        {"Buy", "Buying...", "bought gold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        listener->heard.clear();
        store->purchaseInApp(gold);
        // 90 frames are 1.5 s, so a purchase that ended by itself after its second would already
        // have closed the dialog.
        auto shot = Frames(90);  // past the second: still waiting for the player
        ASSERT_TRUE(store->DialogOpen());
        EXPECT_FALSE(windowtest::Near(windowtest::At(shot, 10, 10), white));  // the game is covered
        ASSERT_NE(TextOf("Product"), nullptr);
        EXPECT_EQ(TextOf("Product")->text, "Gold pack\n$0.99");
        EXPECT_EQ(TextOf("State")->text, "Choose how this purchase ends");
        windowtest::Keep(shot, "test_store");
        Click(10, 10);  // on the cover, beside the panel
        Frames(2);
        EXPECT_EQ(gameClicks, 0);
        EXPECT_TRUE(listener->heard.empty());

        // Looked up while the screen is open, since the search goes by object name; the same point
        // serves the next purchase below.
        const auto [x, y] = CentreOf(c.button);
        Click(x, y);
        Frames(2);
        EXPECT_FALSE(store->DialogOpen());  // pressed after the second: ended at once
        EXPECT_EQ(listener->heard, std::vector<std::string>{c.heard});
        EXPECT_TRUE(windowtest::Near(windowtest::At(Frames(1), 10, 10), white));

        // Pressed at once on the next purchase: it still ends only when its second is up.

        listener->heard.clear();
        store->purchaseInApp(gold);
        // Two frames let the dialog open before the click. With the two after it only 4/60 s have
        // passed, far from the full second.
        Frames(2);
        Click(x, y);
        Frames(2);
        EXPECT_EQ(TextOf("State")->text, c.state);
        EXPECT_TRUE(listener->heard.empty());
        // Together with the four frames before, 64 have run, just past the 60 that make up the
        // second.
        Frames(60);
        EXPECT_FALSE(store->DialogOpen());
        EXPECT_EQ(listener->heard, std::vector<std::string>{c.heard});
    }
    EXPECT_EQ(gameClicks, 0);
    Click(10, 10);  // the screen is gone: the game takes the touch again
    Frames(2);
    EXPECT_EQ(gameClicks, 1);
}

}  // namespace
