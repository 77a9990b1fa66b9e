/*
 * Renders two clan pages to PNG files and compares chosen pixels with expected colours. The
 * fixture loads the packed sheet in its constructor, and its settings take the clan emblems from
 * that sheet. The test then opens the rankings with canned answers, draws them, goes on to the
 * create form through its button and draws that too. Each drawing comes after a wait, so that
 * loaders and moving parts have settled before the pixels are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/assets/UICache.h"
#include "platform/window/Presenter.h"
#include "tests/clans/PackedCoreAtlas.h"
#include "tests/clans/fragments/top/ClanPagesHarness.h"

// Draws the rankings and the clan form offscreen when DELVMAR_CLAN_PAGES_SHOT names the folder
// for the PNGs and DELVMAR_LANDING_ART the folder of the packed clans sheet; skipped otherwise.
// No offline run of the game reaches these pages.
namespace {

using clanpagestest::ClansFrom;
using clanpagestest::Json;
using clansscreenstest::Env;

class ClanPagesScreenshot : public clanpagestest::ClanPagesHarness {
protected:
    // The sheet is registered before the test body builds any page, so sprites looked up under
    // "core" can be found. Without the variable `atlas` stays null and the test is skipped.
    ClanPagesScreenshot() {
        if (Env("DELVMAR_LANDING_ART") != nullptr) {
            atlas = clansscreenstest::PackedCoreAtlas(Env("DELVMAR_LANDING_ART"));
            Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("core", atlas);
        }
    }
    // The cache is one shared instance, so the entry is taken out again to keep this sheet away
    // from later tests.
    ~ClanPagesScreenshot() override { Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("core"); }

    // The base settings hold four empty emblem packs. With a sheet loaded they give way to three
    // real ones, each made of a big and a small sprite; without it the empty ones stay.
    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClanPagesHarness::Settings();
        if (!atlas) return settings;
        auto pack = [this](const std::string& name) { return SpritePack{(*atlas)[name + "_big"], (*atlas)[name + "_small"]}; };
        settings.configuration->clanIcons.icons =
            std::vector<SpritePack>{pack("clan_emblem_01"), pack("clan_emblem_02"), pack("clan_emblem_03")};
        return settings;
    }

    std::shared_ptr<Korvel::Dodevirur::EditableAtlas> atlas;
};

TEST_F(ClanPagesScreenshot, TheWorldTopAndTheCreateForm) {
    const char* folder = Env("DELVMAR_CLAN_PAGES_SHOT");
    if (folder == nullptr || !atlas) GTEST_SKIP() << "set DELVMAR_CLAN_PAGES_SHOT and DELVMAR_LANDING_ART to draw them";
    std::string error;
    window::PresenterOptions options;
    auto presenter = window::Presenter::Create(options, error);
    ASSERT_NE(presenter, nullptr) << error;
    Json totals = Json::array({{{"country", "fr"}, {"total", 9}}, {{"country", "de"}, {"total", 5}}});
    // Both tops are answered: the page opens on the local tab before the test turns to the world
    // tab.
    CannedTop("clan/top", {ClansFrom(1, 8)}, {{"country_top", totals}});
    CannedTop("clan/local-top", {ClansFrom(1, 8)});
    auto* page = OpenTop();
    ASSERT_NE(page, nullptr);
    page->rollable->topSwitch->worldTop->SetIsOn(true);
    // Turning the toggle starts another load, so the page has to become idle again before it is
    // drawn.
    IdleTop(page);
    Seconds(0.5);
    presenter->Draw();
    ASSERT_TRUE(presenter->SaveScreenshot(std::string(folder) + "/clan_top.png", error)) << error;
    // Each entry gives a label, a point and the colour expected there. Moving a part of the page's
    // layout means moving its point as well.
    clansscreenstest::ExpectPixels(*presenter, {
        clansscreenstest::At540("the page's background", 30, 900, 0xF6F1EB),
        clansscreenstest::At540("the back button", 40, 40, 0x8D2109),
        clansscreenstest::At540("the chosen tab's frame", 240, 83, 0x8D2109),
        clansscreenstest::At540("the create button", 420, 170, 0x8D2109),
        clansscreenstest::At540("the first row", 300, 285, 0xFFFFFF),
        clansscreenstest::At540("the first row's emblem", 112, 250, 0xF0AD4E),
        clansscreenstest::At540("the first row's lock", 395, 250, 0x382E28),
    });

    // OpenTop uses a player without a clan by default, which is why the create button is on offer.
    page->rollable->createClanButton->onClick.Invoke();
    Seconds(0.6);
    auto* form = Current<Clans::UI::ClanEditFragment>();
    ASSERT_NE(form, nullptr);
    form->nameInput->SetText("Deep Diggers");
    // The end of editing is raised by hand after the text is set, so the form also handles the
    // name as finished input.
    form->nameInput->onEndEdit.Invoke("Deep Diggers");
    Seconds(0.5);
    presenter->Draw();
    ASSERT_TRUE(presenter->SaveScreenshot(std::string(folder) + "/clan_edit.png", error)) << error;
    clansscreenstest::ExpectPixels(*presenter, {
        clansscreenstest::At540("the page's background", 40, 600, 0xF6F1EB),
        clansscreenstest::At540("the emblem", 250, 430, 0xD9534F),
        clansscreenstest::At540("the requirement's plus button", 368, 672, 0x8D2109),
        clansscreenstest::At540("the chosen join mode", 120, 750, 0x8D2109),
        clansscreenstest::At540("the other join mode", 300, 750, 0xB9B0A8),
        clansscreenstest::At540("the price bar", 40, 900, 0xFFFFFF),
        clansscreenstest::At540("the create button", 250, 900, 0x8D2109),
    });
}

}  // namespace
