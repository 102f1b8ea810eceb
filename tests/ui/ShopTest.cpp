// The shop screen: previews and tiles built when it is enabled, page snapping, the random unlock and
// the tiles' clicks, over a content folder of the test's own (a catalogue of five skins, each with a
// small model and a preview picture unless a test says otherwise).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "frame/GameConstanst.h"
#include "level/LevelFixture.h"
#include "playerdata/Profile.h"
#include "shop/ShopManager.h"
#include "support/TempFolder.h"
#include "ui/ShopItemView.h"
#include "ui/ShopScene.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using Ids = std::vector<std::string>;

namespace {

// The order matters: tiles are filled in catalogue order, so with all models present "Mint" is
// tile 1 and "Frost" is tile 3, the first tile of the second page when pages have three.
const Ids CATALOGUE = {"Default", "Mint", "Berry", "Frost", "Ember"};
constexpr float PAGE_WIDTH = 900;
constexpr float PAGE_HEIGHT = 600;

/// A shop screen as its content lays it out, built inactive and then enabled: a preview holder, and
/// a canvas with a 900-pixel scroll view whose content (pivot on its left edge) holds the pages side
/// by side, each with a row of tiles; the unlock button with its price, a dot per page and the two
/// page markers.
class ShopTest : public leveltest::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        engine::Screen::SetSize(1080, 1920);
        // The tests press and release by setting pointerDown on this source. The cast relies on
        // the fixture's input system being driven by a ManualInputSource.
        pointer = static_cast<engine::ManualInputSource*>(world.GetOrAddSubsystem<engine::InputSystem>().GetSource());
        WriteCatalogue(CATALOGUE);
        engine::Resources::SetRoot(folder.Path());
    }

    /// The catalogue `skins`; each skin gets a model (a root with a child on another layer) and a
    /// preview picture, except those listed.
    void WriteCatalogue(const Ids& skins, const Ids& withoutModel = {}, const Ids& withoutPicture = {}) {
        const auto listed = [](const Ids& ids, const std::string& id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        };
        // A test may write a second catalogue over the one from SetUp. Without the removal, the
        // models and pictures of the first would still be found for skins that are meant to lack
        // them.
        std::filesystem::remove_all(folder / "Skins");
        std::filesystem::create_directories(folder / "Skins/Preview");
        std::string list;
        for (const std::string& id : skins) {
            // Builds the inside of a JSON array: Default and Mint become "Default", "Mint", with
            // the comma placed before each entry but the first.
            list += (list.empty() ? "\"" : ", \"") + id + "\"";
            if (!listed(withoutModel, id))
                std::ofstream(folder / ("Skins/" + id + ".json"))
                    << R"({"name": ")" << id << R"(", "children": [{"name": "Head", "layer": 13}]})";
            if (!listed(withoutPicture, id)) std::ofstream(folder / ("Skins/Preview/" + id + ".png")) << "png";
        }
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything loads it.
        std::ofstream(folder / "ShopData.json") << R"({"type": "ShopData", "fields": {"skinList": [)" << list << "]}}";
        // Drops what was loaded from the previous files, which would otherwise be served in place
        // of the new ones.
        engine::Resources::ClearCache();
    }

    /// Builds the screen with `pages` pages of `tilesPerPage` tiles and enables it.
    void MakeShop(int pages, int tilesPerPage) {
        // The holder stands outside the canvas, so destroying the canvas leaves it alive; tests
        // that build several shops destroy both.
        holder = GameObject::Create("Holder");
        canvas = GameObject::Create("Canvas");
        // Keeps the shop from being enabled until the last line of this method, when its
        // references, tiles and dots are in place.
        canvas->SetActive(false);
        canvas->AddComponent<engine::Canvas>();

        engine::RectTransform* viewport = Rect(canvas, "Scroll", {0, 0}, {PAGE_WIDTH, PAGE_HEIGHT});
        scroll = viewport->GetGameObject()->AddComponent<engine::ScrollRect>();
        // Two pages make the content 1800 wide in a 900 view, which leaves 900 to scroll: a
        // normalized position of 0.3 is then 270 pixels from the left end.
        content = Rect(viewport->GetGameObject(), "Content", {0, 0}, {PAGE_WIDTH * static_cast<float>(pages), 0});
        // Anchored to the view's left edge and stretched over its full height, hence the height of
        // 0 in the size above, which is relative to the anchors.
        content->anchorMin = {0, 0};
        content->anchorMax = {0, 1};
        content->pivot = {0, 0.5f};
        scroll->content = content;
        // Tests with a table of cases call this method repeatedly; the pointers left from the last
        // shop belong to destroyed objects.
        tiles.clear();
        for (int p = 0; p < pages; ++p) {
            // Positions are page centres measured from the content's left edge: 450 for page 0,
            // 1350 for page 1.
            engine::RectTransform* page = Rect(content->GetGameObject(), "Page" + std::to_string(p),
                                               {PAGE_WIDTH * (static_cast<float>(p) + 0.5f), 0}, {PAGE_WIDTH, PAGE_HEIGHT});
            page->anchorMin = page->anchorMax = {0, 0.5f};
            for (int j = 0; j < tilesPerPage; ++j) {
                // Tiles are 300 apart around the page's centre: -300, 0 and 300 for a row of
                // three.
                engine::RectTransform* rect = Rect(page->GetGameObject(), "Tile" + std::to_string(j),
                                                   {-300 + 300 * static_cast<float>(j), 0}, {260, 260});
                GameObject* go = rect->GetGameObject();
                auto* tile = go->AddComponent<ShopItemView>();
                tile->ownedObject = Child(tile, "Owned");
                tile->lockedObject = Child(tile, "Locked");
                tile->selectedObject = Child(tile, "Selected");
                tile->comingSoonObject = Child(tile, "Soon");
                tile->icon = Rect(go, "Icon", {0, 0}, {200, 200})->GetGameObject()->AddComponent<engine::Image>();
                // Page by page, left to right, so tile j of page p is tiles[p * tilesPerPage + j].
                tiles.push_back(tile);
            }
        }
        engine::RectTransform* unlock = Rect(canvas, "Unlock", {0, -700}, {600, 160});
        unlockButton = unlock->GetGameObject()->AddComponent<engine::Button>();
        price = Rect(unlock->GetGameObject(), "Price", {0, 0}, {300, 100})->GetGameObject()->AddComponent<engine::Text>();
        dots.clear();
        for (int p = 0; p < pages; ++p) dots.push_back(Child(canvas->GetTransform(), "Dot" + std::to_string(p)));
        previous = Child(canvas->GetTransform(), "Previous");
        next = Child(canvas->GetTransform(), "Next");

        shop = canvas->AddComponent<ShopScene>();
        shop->previewTransform = holder->GetTransform();
        shop->scroll = scroll;
        shop->unlockButton = unlockButton;
        shop->priceText = price;
        for (GameObject* dot : dots) shop->dots.emplace_back(dot);
        shop->navs = {previous, next};
        // Enabling is what makes the shop build its previews and set up its tiles, so it has to
        // come last.
        canvas->SetActive(true);
    }

    // Makes a named child with a RectTransform. The position is relative to the anchors, so a
    // caller that changes the anchors afterwards, as for the content and the pages, also changes
    // what the position is measured from.
    static engine::RectTransform* Rect(GameObject* parent, const std::string& name, Vector2 position, Vector2 size) {
        GameObject* go = GameObject::Create(name);
        go->SetParent(parent, false);
        auto* rect = go->AddComponent<engine::RectTransform>();
        rect->anchoredPosition = position;
        rect->sizeDelta = size;
        return rect;
    }

    /// The names of the preview instances, in the holder's order.
    Ids Previews() const {
        Ids names;
        for (size_t i = 0; i < holder->GetChildCount(); ++i) names.push_back(holder->GetChild(i)->GetName());
        return names;
    }
    /// The names of the preview instances that are shown.
    Ids ShownPreviews() const {
        Ids names;
        for (size_t i = 0; i < holder->GetChildCount(); ++i)
            if (holder->GetChild(i)->IsActiveSelf()) names.push_back(holder->GetChild(i)->GetName());
        return names;
    }
    // In the order of the tiles; a tile that was given no skin contributes an empty id.
    Ids TileIds() const {
        Ids ids;
        for (const ShopItemView* tile : tiles) ids.push_back(tile->Id());
        return ids;
    }
    /// Which of a tile's looks are shown, as "owned", "locked", "soon", each followed by "+selected".
    static std::string Look(const ShopItemView* tile) {
        // The looks are appended without a check that they exclude each other, so a tile showing
        // two at once yields "ownedlocked" and fails the comparison.
        std::string look;
        if (tile->ownedObject->IsActiveSelf()) look += "owned";
        if (tile->lockedObject->IsActiveSelf()) look += "locked";
        if (tile->comingSoonObject->IsActiveSelf()) look += "soon";
        if (tile->selectedObject->IsActiveSelf()) look += "+selected";
        return look;
    }
    std::vector<bool> Dots() const {
        std::vector<bool> shown;
        for (GameObject* dot : dots) shown.push_back(dot->IsActiveSelf());
        return shown;
    }
    // The previous marker first, then the next one: {false, true} is the first of several pages.
    std::vector<bool> Navs() const { return {previous->IsActiveSelf(), next->IsActiveSelf()}; }
    // 0 is the left end of the content and 1 the right end; an unrestricted view can lie outside
    // that range.
    float Position() const { return scroll->GetHorizontalNormalizedPosition(); }

    static ShopManager& Shop() { return *ShopManager::Instance(); }
    static Profile& Player() { return *Profile::Instance(); }

    testsupport::TempFolder folder{"formula-runner-shop-screen"};
    engine::ManualInputSource* pointer = nullptr;
    GameObject* holder = nullptr;
    GameObject* canvas = nullptr;
    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
    engine::Button* unlockButton = nullptr;
    engine::Text* price = nullptr;
    // Not owned: these point into the current canvas and are invalid once it has been destroyed.
    std::vector<ShopItemView*> tiles;
    std::vector<GameObject*> dots;
    GameObject* previous = nullptr;
    GameObject* next = nullptr;
    ShopScene* shop = nullptr;
};

// --- Enabling ---------------------------------------------------------------------------------------

TEST_F(ShopTest, EnablingMakesAPreviewPerTiledSkinOnTheUiLayerAndShowsTheWornOne) {
    struct Case {
        int pages, tilesPerPage;
        std::string worn;
        Ids previews, shown;
    };
    const std::vector<Case> cases = {
        // More tiles than skins: every skin, the last tile left without one.
        {2, 3, "Default", CATALOGUE, {"Default"}},
        {2, 3, "Berry", CATALOGUE, {"Berry"}},
        // Fewer tiles than skins: the first skins only; a worn skin without a tile hides none.
        {1, 3, "Mint", {"Default", "Mint", "Berry"}, {"Mint"}},
        {1, 3, "Frost", {"Default", "Mint", "Berry"}, {"Default", "Mint", "Berry"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages * c.tilesPerPage) + " tiles, wearing " + c.worn);
        // Passing true grants the skin and wears it. Skins granted in earlier rows stay owned, as
        // the store is not reset between them.
        if (!Shop().Owned(c.worn)) Shop().Unlock(c.worn, true);
        Shop().CurrentSkin(c.worn);
        MakeShop(c.pages, c.tilesPerPage);

        EXPECT_EQ(Previews(), c.previews);
        EXPECT_EQ(ShownPreviews(), c.shown);
        Ids expectedIds = c.previews;
        // Pads with empty ids for tiles beyond the skins: five previews over six tiles leave the
        // sixth id empty, while three over three add nothing.
        expectedIds.resize(tiles.size());
        EXPECT_EQ(TileIds(), expectedIds);
        EXPECT_EQ(shop->playerSkins, CATALOGUE);
        EXPECT_EQ(price->text, "1500");
        // The preview camera draws the UI layer alone: every part of every instance is on it.
        int offLayer = 0;
        // WriteCatalogue puts each model's "Head" child on a layer of its own, so moving just the
        // root to the UI layer would be counted here.
        holder->ForEachInHierarchy([&](GameObject& go) { offLayer += go.GetLayer() != GameConstanst::UILayer; });
        EXPECT_EQ(offLayer, 0);

        // Destruction is deferred until the flush. The next row must start without this shop,
        // which would otherwise go on reacting to changes of skin and balance.
        world.Destroy(canvas);
        world.Destroy(holder);
        world.FlushDestroyed();
    }
}

TEST_F(ShopTest, TilesShowOwnedLockedSelectedAndComingSoon) {
    // Owned but not worn, so that tile 2 differs both from the worn Default and from the locked
    // Mint.
    Shop().Unlock("Berry", false);
    MakeShop(2, 3);
    EXPECT_EQ(Look(tiles[0]), "owned+selected");
    EXPECT_EQ(Look(tiles[1]), "locked");
    EXPECT_EQ(Look(tiles[2]), "owned");
    EXPECT_EQ(tiles[1]->icon->sprite, "Skins/Preview/Mint");

    // The tile beyond the catalogue keeps the look the content gave it until a refresh, which shows
    // it coming soon; a click on it changes nothing.
    ShopItemView* spare = tiles[5];
    // Gives the spare tile the opposite of its expected look, so that "soon" at the end can come
    // from nothing but a refresh.
    spare->comingSoonObject->SetActive(false);
    spare->lockedObject->SetActive(true);
    const ShopManager::ShopSave before = Shop().Record();
    spare->OnClick();
    spare->Unlock();
    EXPECT_EQ(Shop().Record(), before);
    EXPECT_FALSE(spare->IsSelected());
    // Berry is owned, so this click wears it, and the change of skin refreshes the whole set of
    // tiles, the spare one included.
    tiles[2]->OnClick();
    EXPECT_EQ(Look(spare), "soon");
}

TEST_F(ShopTest, ASkinWithoutAModelGetsNoTileAndOneWithoutAPictureAnEmptyIcon) {
    WriteCatalogue({"Default", "Ghost", "Mint", "Berry"}, {"Ghost"}, {"Mint"});
    // Makes the manager read the catalogue just written in place of the one from SetUp.
    Shop().Init();
    MakeShop(1, 4);
    EXPECT_EQ(Previews(), (Ids{"Default", "Mint", "Berry"}));
    // Ghost leaves no gap: Mint, third in the catalogue, moves up to tile 1, and the spare tile is
    // the last one.
    EXPECT_EQ(TileIds(), (Ids{"Default", "Mint", "Berry", ""})) << "the tiles follow the skins that have a model";
    EXPECT_EQ(tiles[0]->icon->sprite, "Skins/Preview/Default");
    EXPECT_EQ(tiles[1]->icon->sprite, "");
}

TEST_F(ShopTest, EnablingAgainRebuildsThePreviewsInsteadOfAddingASecondSet) {
    Shop().Unlock("Mint", true);
    MakeShop(2, 3);
    canvas->SetActive(false);
    canvas->SetActive(true);
    // Checked before the flush and again after it: the old instances must have left the holder at
    // once, and their later destruction must not take new ones along.
    EXPECT_EQ(Previews(), CATALOGUE);
    EXPECT_EQ(ShownPreviews(), Ids{"Mint"});
    EXPECT_EQ(TileIds()[1], "Mint");
    world.FlushDestroyed();
    EXPECT_EQ(Previews(), CATALOGUE);
}

// --- Choosing a skin --------------------------------------------------------------------------------

TEST_F(ShopTest, ALockedTileGrantsAndWearsItsSkinForFreeAndAnOwnedOneIsWornAgain) {
    // With no gems at all, a grant by clicking a tile cannot have been paid for.
    Player().Coins(0);
    MakeShop(2, 3);
    tiles[1]->OnClick();
    EXPECT_TRUE(Shop().Owned("Mint"));
    EXPECT_EQ(Shop().CurrentSkin(), "Mint");
    EXPECT_EQ(Player().Coins(), 0);
    EXPECT_EQ(Look(tiles[1]), "owned+selected");
    EXPECT_EQ(Look(tiles[0]), "owned") << "the previous skin's tile is refreshed too";
    EXPECT_EQ(ShownPreviews(), Ids{"Mint"});

    tiles[0]->OnClick();
    EXPECT_EQ(Shop().CurrentSkin(), "Default");
    EXPECT_EQ(Shop().Record().owned, (Ids{"Default", "Mint"})) << "wearing an owned skin grants nothing";
    EXPECT_EQ(Look(tiles[0]), "owned+selected");
    EXPECT_EQ(Look(tiles[1]), "owned");
    EXPECT_EQ(ShownPreviews(), Ids{"Default"});
}

// Calls UnlockRandom directly and not through the button, so the method's own checks are tested
// even where the button is disabled, as with 1499 gems.
TEST_F(ShopTest, RandomUnlockNeedsThePriceAnUnownedSkinAndItsTile) {
    struct Case {
        std::string name;
        int coins;
        int pages, tilesPerPage;
        Ids owned;
        bool interactable;
        bool grants;
    };
    // The button follows the balance alone: it stays enabled with 3000 gems and nothing left to
    // unlock. The grant depends on more, so the two flags differ in the last two rows.
    const std::vector<Case> cases = {
        {"one gem short", 1499, 2, 3, {"Default"}, false, false},
        {"the price exactly", 1500, 2, 3, {"Default"}, true, true},
        {"every skin owned", 3000, 2, 3, CATALOGUE, true, false},
        // Frost and Ember are left, and neither has a tile: the draw costs nothing and grants nothing.
        {"only skins without a tile left", 1500, 1, 3, {"Default", "Mint", "Berry"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty store; Init then has the manager take up that state before
        // the row's skins are granted.
        world.FreshStore();
        Shop().Init();
        for (const std::string& id : c.owned)
            if (!Shop().Owned(id)) Shop().Unlock(id, false);
        // Set before the shop is built, so the button's state on enabling already reflects this
        // balance.
        Player().Coins(c.coins);
        MakeShop(c.pages, c.tilesPerPage);
        EXPECT_EQ(unlockButton->interactable, c.interactable);

        // Kept as a copy, since the unlock below changes the record's own list.
        const Ids ownedBefore = Shop().Record().owned;
        shop->UnlockRandom();
        const Ids& owned = Shop().Record().owned;
        if (c.grants) {
            ASSERT_EQ(owned.size(), ownedBefore.size() + 1);
            // The draw is random, so the test can't name the prize in advance. A grant is appended
            // to the list, which makes the last entry the new skin.
            const std::string prize = owned.back();
            EXPECT_EQ(std::count(ownedBefore.begin(), ownedBefore.end(), prize), 0) << prize << " was owned already";
            EXPECT_EQ(Shop().CurrentSkin(), prize);
            EXPECT_EQ(Player().Coins(), c.coins - ShopManager::UNLOCK_RANDOM_PRICE);
            EXPECT_EQ(ShownPreviews(), Ids{prize});
            EXPECT_FALSE(unlockButton->interactable) << "the balance is 0 now";
        } else {
            EXPECT_EQ(owned, ownedBefore);
            EXPECT_EQ(Player().Coins(), c.coins);
        }
        world.Destroy(canvas);
        world.Destroy(holder);
        world.FlushDestroyed();
    }
}

// The duplicate is dropped when the catalogue is read, so the price is charged once: 1500 leaves
// 0, 3000 leaves 1500, and 1499 buys nothing. A second "Mint" could otherwise be drawn and paid
// for though it was already owned.
TEST_F(ShopTest, ASkinListedTwiceInTheCatalogueHasOneTileAndCostsOnePrice) {
    struct Case {
        int coins;
        int balance;
    };
    WriteCatalogue({"Default", "Mint", "Mint"});
    for (const Case& c : {Case{1500, 0}, Case{3000, 1500}, Case{1499, 1499}}) {
        SCOPED_TRACE(c.coins);
        world.FreshStore();
        // Has to exist before Init, which logs the warning about the duplicate.
        LogCapture log;
        Shop().Init();
        EXPECT_EQ(Shop().Data().skinList, (Ids{"Default", "Mint"}));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, R"("Mint" more than once)"));
        Player().Coins(c.coins);
        // One tile more than there are skins, so a second "Mint" would have a place to show up.
        MakeShop(1, 3);
        const Ids ids = TileIds();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), "Mint"), 1) << "one tile per skin";

        shop->UnlockRandom();
        EXPECT_EQ(Player().Coins(), c.balance);
        const Ids& owned = Shop().Record().owned;
        EXPECT_EQ(std::count(owned.begin(), owned.end(), "Mint"), c.coins >= 1500 ? 1 : 0);
        world.Destroy(canvas);
        world.Destroy(holder);
        world.FlushDestroyed();
    }
}

TEST_F(ShopTest, GemsFromTheAddButtonEnableTheUnlockButton) {
    Player().Coins(1000);
    MakeShop(2, 3);
    EXPECT_FALSE(unlockButton->interactable);
    // Adds 500 gems: 1000 becomes 1500, which is exactly the price and therefore enough.
    shop->GetCoin();
    EXPECT_EQ(Player().Coins(), 1500);
    EXPECT_TRUE(unlockButton->interactable) << "it follows OnCoinChange";
}

// --- Scrolling ---------------------------------------------------------------------------------------

TEST_F(ShopTest, OpensAtThePageHalfOfTheWornSkinsTile) {
    struct Case {
        std::string worn;
        float position;
    };
    // Tiles 0-2 lie in the content's left half, 3-5 in its right half.
    const std::vector<Case> cases = {{"Default", 0}, {"Berry", 0}, {"Frost", 1}, {"Ember", 1}};
    // With two pages of three the content's middle is at 900. Berry's tile is centred at 450 + 300
    // = 750 and opens at 0; Frost's is at 1350 - 300 = 1050 and opens at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worn);
        if (!Shop().Owned(c.worn)) Shop().Unlock(c.worn, true);
        Shop().CurrentSkin(c.worn);
        MakeShop(2, 3);
        EXPECT_FLOAT_EQ(Position(), c.position);
        // Every gem change scrolls back to it.
        scroll->SetHorizontalNormalizedPosition(1 - c.position);
        shop->GetCoin();
        EXPECT_FLOAT_EQ(Position(), c.position);
        world.Destroy(canvas);
        world.Destroy(holder);
        world.FlushDestroyed();
    }
}

TEST_F(ShopTest, LetGoTheViewSettlesOnTheNearestPageWithItsDotAndMarkers) {
    struct Case {
        int pages;
        float from, to;
        int page;
        std::vector<bool> navs;
    };
    // Three pages rest at 0, 0.5 and 1. From 0.2 the view is 0.4 of an interval along and returns
    // to 0; from 0.3 it is 0.6 along and goes on to 0.5. Halfway between two pages, the lower one
    // wins.
    const std::vector<Case> cases = {
        {2, 0.3f, 0, 0, {false, true}},   {2, 0.7f, 1, 1, {true, false}},  {2, 0.5f, 0, 0, {false, true}},
        {3, 0.2f, 0, 0, {false, true}},   {3, 0.3f, 0.5f, 1, {true, true}}, {3, 0.7f, 0.5f, 1, {true, true}},
        {3, 0.8f, 1, 2, {true, false}},
        // Past an end the nearest page is the end page, not one beyond it.
        {2, 1.6f, 1, 1, {true, false}},   {3, -0.4f, 0, 0, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + " pages from " + std::to_string(c.from));
        MakeShop(c.pages, 1);
        // The distance between neighbouring pages in normalized position: 1 for two pages, 0.5 for
        // three.
        EXPECT_FLOAT_EQ(shop->interval, 1.0f / static_cast<float>(c.pages - 1));
        // Ends the view does not spring back from: only the snapping moves it.
        scroll->movementType = engine::ScrollMovementType::Unrestricted;
        scroll->SetHorizontalNormalizedPosition(c.from);
        // Leaves enough frames for the snapping to close in on the page; the small tolerance below
        // allows for what remains of the approach.
        Frames(30);
        EXPECT_NEAR(Position(), c.to, 1e-4);
        std::vector<bool> expectedDots(static_cast<size_t>(c.pages), false);
        expectedDots[static_cast<size_t>(c.page)] = true;
        EXPECT_EQ(Dots(), expectedDots);
        EXPECT_EQ(Navs(), c.navs);
        world.Destroy(canvas);
        world.Destroy(holder);
        world.FlushDestroyed();
    }
}

// From 0.3 the nearest of the two pages is 0, so snapping lowers the position while the coast set
// up here raises it. The direction of movement therefore shows which of the two is at work.
TEST_F(ShopTest, TheViewIsNotSnappedWhileHeldOrCoastingFast) {
    MakeShop(2, 3);
    scroll->SetHorizontalNormalizedPosition(0.3f);
    pointer->pointerDown = true;
    Frames(10);
    EXPECT_FLOAT_EQ(Position(), 0.3f) << "held";

    pointer->pointerDown = false;
    scroll->SetVelocity({-300, 0});  // the content moving left: the position grows
    Frames(1);
    EXPECT_GT(Position(), 0.3f) << "coasting on past the threshold, not snapped back towards 0";
    EXPECT_GT(scroll->GetVelocity().Magnitude(), shop->snapVelocity);

    // Once it has slowed to the threshold the view snaps.
    while (scroll->GetVelocity().Magnitude() > shop->snapVelocity) Frames(1);
    const float slowAt = Position();
    Frames(1);
    // A single snapping frame takes the view more than halfway back to page 0. The remaining coast
    // would have moved it the other way.
    EXPECT_LT(Position(), slowAt * 0.5f);
}

// Both passes end with the pointer up and the same slow velocity; they differ in whether the
// pointer came up in the frame under test or one frame before.
TEST_F(ShopTest, ReleasingStopsASlowCoastButOnlyInTheReleaseFrame) {
    MakeShop(2, 3);
    for (bool release : {false, true}) {
        SCOPED_TRACE(release ? "released this frame" : "released earlier");
        pointer->pointerDown = true;
        Frames(1);
        if (!release) {
            pointer->pointerDown = false;
            Frames(1);
        }
        // Set after the earlier frames have run, so neither the press nor the earlier release can
        // have changed it.
        scroll->SetVelocity({30, 0});
        // Changes nothing in the first pass, where the pointer is already up, and is the release
        // itself in the second.
        pointer->pointerDown = false;
        Frames(1);
        // In the release frame the velocity must be exactly 0; otherwise some of it has to be
        // left, even if it has slowed.
        EXPECT_EQ(scroll->GetVelocity().x == 0, release);
    }
}

// A single page leaves no distance between pages to snap by. The shop warns on enabling and from
// then on leaves the position alone, while still keeping the dot and the markers up to date.
TEST_F(ShopTest, WithASinglePageTheViewIsLeftAloneAfterOneWarning) {
    Shop();
    Player();  // their first-start warnings out of the capture
    LogCapture log;
    MakeShop(1, 3);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "does not snap"));
    // Switched on by hand, so that finding them hidden at the end shows the shop updating them
    // during the frames.
    previous->SetActive(true);
    next->SetActive(true);
    // Moved off its place, with ends the view itself does not enforce: only the shop could move it back.
    scroll->movementType = engine::ScrollMovementType::Unrestricted;
    content->anchoredPosition.x -= 200;
    // Compares the content's own position, because content as wide as the view has no scroll range
    // for a normalized position to describe.
    const engine::Vector2 before = content->anchoredPosition;
    Frames(3);
    EXPECT_EQ(content->anchoredPosition, before);
    EXPECT_EQ(Dots(), std::vector<bool>{true});
    EXPECT_EQ(Navs(), (std::vector<bool>{false, false}));
    // Still the one warning from enabling: the three frames since then must not have repeated it.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
}

}  // namespace
