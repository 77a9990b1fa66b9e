/*
 * Checks how screen size, density, memory and platform turn into scale factors and graphic scales,
 * and how those reach canvases, safe area elements and an orthographic camera. The simulated
 * screen is set before components are added or activated, because that is when they first work out
 * their scale. Where settings matter, the object is built inactive, configured and then activated,
 * so the first calculation sees them all. The canvas scalers keep their first result, while the
 * orthographic scaler follows the screen frame by frame. Match preferences, selector keys and safe
 * area data are shared statics, so tests overwrite or clear them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "AssetsFixture.h"
#include "foundation/assets/CanvasScalers.h"
#include "foundation/assets/OrthographicScaler.h"
#include "foundation/assets/ScaleSelectors.h"
#include "foundation/assets/UICache.h"
#include "foundation/ui/SafeArea.h"
#include "platform/render2d/Camera.h"

using namespace Korvel;
using Dodevirur::Scale;
using Dodevirur::Scaling::ConstantScaleSelector;
using Dodevirur::Scaling::DpiBasedScaleSelector;
using Dodevirur::Scaling::MemoryBasedSelector;
using Dodevirur::Scaling::PlatformSelector;
using Utils::OrthographicScaler;
using namespace Utils::Scaling;

namespace {

class ScalingTest : public AssetsTest {};

TEST_F(ScalingTest, CanvasScalersOnTheReferenceScreens) {
    // The unrounded factors fit width / 320 with a floor of 2: 1080 / 320 = 3.375, 2048 / 320 =
    // 6.4, and 480 / 320 = 1.5 is raised to 2. The canvas factor is the whole number 3, 2 or 6.
    // Graphic scales stop at x5 here, even for factors of 6 and above.
    struct Case {
        int w, h;
        float dpiFactor;  // the canvas factor
        Scale dpiScale;
        float safeFactor;  // unrounded, at least 2
        Scale safeScale;
    } cases[] = {{1080, 1920, 3.0f, Scale::x3, 3.375f, Scale::x3},
                 {480, 800, 2.0f, Scale::x2, 2.0f, Scale::x2},
                 {2048, 4000, 6.0f, Scale::x5, 6.4f, Scale::x5}};
    for (const auto& c : cases) {
        engine::Screen::SetSize(c.w, c.h);
        auto* canvas = engine::GameObject::Create("canvas");
        // Added before the dpi scaler, which writes its factor into the canvas scaler beside it.
        auto* canvasScaler = canvas->AddComponent<ui::CanvasScaler>();
        auto* dpi = canvas->AddComponent<DpiCanvasScaler>();
        // Sits on an object of its own without a canvas scaler, and still has a factor to report.
        auto* safe = engine::GameObject::Create("game")->AddComponent<SafeAreaCanvasScaler>();
        EXPECT_FLOAT_EQ(dpi->CurrentScale(), c.dpiFactor) << c.w;
        EXPECT_FLOAT_EQ(canvasScaler->scaleFactor, c.dpiFactor) << c.w;
        EXPECT_EQ(dpi->GraphicScale(), c.dpiScale) << c.w;
        EXPECT_NEAR(safe->CurrentScale(), c.safeFactor, 1e-4) << c.w;
        EXPECT_EQ(safe->GraphicScale(), c.safeScale) << c.w;
        // Worked out once: a later screen change does not move them.
        engine::Screen::SetSize(320, 568);
        // By the same rule a new calculation on this small screen would give 2, so the 3 and 6 of
        // the larger cases show that the first result is kept.
        dpi->DetectScale();
        EXPECT_FLOAT_EQ(dpi->CurrentScale(), c.dpiFactor);
        engine::DestroyImmediate(canvas);
        engine::DestroyImmediate(safe->GetGameObject());
    }
}

TEST_F(ScalingTest, ADpiScalerCopiedFromATemplateReadsItsOwnCanvasScalerAndOutlivesIt) {
    engine::Screen::SetSize(1080, 1920);
    auto* templ = engine::GameObject::Create("canvas template");
    templ->SetActive(false);
    templ->AddComponent<ui::CanvasScaler>();
    // The object is inactive, so the factor is worked out by an explicit call.
    templ->AddComponent<DpiCanvasScaler>()->DetectScale();  // worked out on the template: 3
    auto* copy = engine::Instantiate(templ);
    auto* copied = copy->GetComponent<DpiCanvasScaler>();
    // Only the copy's canvas scaler is set to 4. A copy that still pointed at the template's
    // scaler would report 3.
    copy->GetComponent<ui::CanvasScaler>()->scaleFactor = 4.0f;
    EXPECT_FLOAT_EQ(copied->CurrentScale(), 4.0f);
    engine::DestroyImmediate(templ);
    EXPECT_FLOAT_EQ(copied->CurrentScale(), 4.0f);
    engine::DestroyImmediate(copy->GetComponent<ui::CanvasScaler>());
    EXPECT_FLOAT_EQ(copied->CurrentScale(), 3.0f);  // its own factor once the canvas scaler is gone
}

TEST_F(ScalingTest, KeysMoveRegistrationsAndDestroyRemovesThem) {
    auto& cache = GameCore::Graphic::UICache::Instance();
    auto* object = engine::GameObject::Create("c");
    auto* dpi = object->AddComponent<DpiCanvasScaler>();
    // The key component registers the dpi scaler on the same object under "core".
    object->AddComponent<Utils::CoreDpiCanvasScalerKey>();
    EXPECT_EQ(cache.TakeSelector("core"), dpi);
    EXPECT_EQ(cache.TakeSelector(""), nullptr);
    // A newer selector under the key is not removed by the older one's destruction.
    auto* newer = engine::GameObject::Create("d")->AddComponent<DpiCanvasScaler>();
    // Takes "core" over while the older scaler still exists, so the older one's destruction has to
    // check who holds the entry before removing it.
    newer->SetKey("core");
    engine::DestroyImmediate(object);
    EXPECT_EQ(cache.TakeSelector("core"), newer);
    engine::DestroyImmediate(newer->GetGameObject());
    EXPECT_EQ(cache.TakeSelector("core"), nullptr);
}

TEST_F(ScalingTest, DpiRulesMemoryAndPlatformSelectors) {
    engine::Screen::SetSize(1080, 1920);
    DpiBasedScaleSelector dpi;
    // Width gives 1080 / 320 = 3.375 and height 1920 / 568 = 3.380.
    EXPECT_NEAR(dpi.SizeFactor(), 3.380, 1e-3);  // the greater of 3.375 and 3.380
    // A rule reads "factor, relation, value": 3.380 misses the rule at 4 and meets the one at 3,
    // which gives x3.
    dpi.rules = {{4.0f, DpiBasedScaleSelector::Rule::GreatOrEqual, Scale::x4},
                 {3.0f, DpiBasedScaleSelector::Rule::GreatOrEqual, Scale::x3}};
    EXPECT_EQ(dpi.CurrentScale(), Scale::x3);

    engine::Screen::SetSize(960, 1704);  // exactly 3 wide and high
    // Unlike DpiCanvasScaler, this selector works its scale out anew on each DetectScale, so the
    // call is repeated after every change to the rules or the screen.
    dpi.DetectScale();
    EXPECT_EQ(dpi.CurrentScale(), Scale::x3);
    // Great is strict: 3 is not greater than 3, so no rule matches.
    dpi.rules = {{3.0f, DpiBasedScaleSelector::Rule::Great, Scale::x4}};
    dpi.DetectScale();
    EXPECT_EQ(dpi.CurrentScale(), Scale::x2);  // no rule, no reserve
    // The reserve is asked only once no rule has matched, and replaces the default x2.
    dpi.reserveSelector = std::make_shared<ConstantScaleSelector>(Scale::x5);
    dpi.DetectScale();
    EXPECT_EQ(dpi.CurrentScale(), Scale::x5);

    MemoryBasedSelector memory;
    memory.lessMemorySelector = std::make_shared<ConstantScaleSelector>(Scale::x2);
    memory.moreMemorySelector = std::make_shared<ConstantScaleSelector>(Scale::x4);
    // 512 MB still counts as less memory; 513 is the first value that picks the other selector.
    for (auto [mb, expected] : {std::pair{512, Scale::x2}, std::pair{513, Scale::x4}}) {
        engine::Screen::SetSystemMemoryMB(mb);
        memory.DetectScale();
        EXPECT_EQ(memory.CurrentScale(), expected) << mb;
    }
    PlatformSelector platform;
    platform.androidSelector = std::make_shared<MemoryBasedSelector>();  // no choices: undefined
    // The inner selector has nothing to choose from, yet the platform selector answers x2 rather
    // than Undefined.
    EXPECT_EQ(platform.CurrentScale(), Scale::x2);

    auto* prefs = engine::GameObject::Create("p")->AddComponent<DpiPrefsScaler>();
    EXPECT_EQ(prefs->GraphicScale(), Scale::Undefined);
    // Without a selector the graphic scale stays Undefined, but the factor falls back to 2, so a
    // canvas never gets a scale of zero from it.
    EXPECT_FLOAT_EQ(prefs->CurrentScale(), 2.0f);
    prefs->selectorPrefs = std::make_shared<ConstantScaleSelector>(Scale::x4);
    EXPECT_FLOAT_EQ(prefs->CurrentScale(), 4.0f);
}

TEST_F(ScalingTest, DpiRulesAtTheBoundary) {
    engine::Screen::SetSize(960, 1704);  // exactly 3 wide and high
    using R = DpiBasedScaleSelector::Rule;
    struct Case {
        // The factor stands on the left of the relation: 3 < 3.01 matches Less and 3 > 2.99
        // matches Great, while 3 <= 2.99 fails.
        R rule;
        float value;
        Scale expected;  // x2: no rule matched and no reserve
    } cases[] = {
        {R::Less, 3.0f, Scale::x2},         {R::Less, 3.01f, Scale::x4},  {R::LessOrEqual, 3.0f, Scale::x4},
        {R::Equal, 3.0f, Scale::x4},        {R::Great, 2.99f, Scale::x4}, {R::LessOrEqual, 2.99f, Scale::x2},
    };
    for (const auto& c : cases) {
        DpiBasedScaleSelector dpi;
        // The single rule gives x4, which differs from the fallback x2, so a match and a miss
        // cannot be confused.
        dpi.rules = {{c.value, c.rule, Scale::x4}};
        dpi.DetectScale();
        EXPECT_EQ(dpi.CurrentScale(), c.expected) << static_cast<int>(c.rule) << " " << c.value;
    }
}

TEST_F(ScalingTest, MatchPreferenceSimpleCompareUsesTheReferenceAspect) {
    // The ratio is height / width. Above the threshold it picks lessMatchValue, otherwise
    // greaterMatchValue. Simple compare takes the threshold from pref, 1920 / 1080 = 1.78; without
    // it the switch ratio 0.56 is used. So 2340 / 1080 = 2.17 gives 0.25 in simple mode, and 1000
    // / 2000 = 0.5 gives 0.75 in the other.
    struct Case {
        int w, h;
        bool simple;
        float expected;  // less 0.25, greater 0.75
    } cases[] = {
        {1080, 1920, true, 0.75f},   // r = pref's 1.78: not above
        {1080, 2340, true, 0.25f},   // taller than the reference
        {1080, 1920, false, 0.25f},  // above the switch ratio 0.56
        {2000, 1000, false, 0.75f},
    };
    for (const auto& c : cases) {
        engine::Screen::SetSize(c.w, c.h);
        auto* object = engine::GameObject::Create("prefs");
        // Kept inactive until the fields are set, so that activation computes with them and not
        // with the defaults.
        object->SetActive(false);
        auto* prefs = object->AddComponent<ScalePreferences>();
        prefs->simpleCompare = c.simple;
        prefs->pref = {1080, 1920};
        prefs->lessMatchValue = 0.25f;
        prefs->greaterMatchValue = 0.75f;
        object->SetActive(true);
        EXPECT_FLOAT_EQ(ScalePreferences::MatchWidthOrHeight, c.expected) << c.w << "x" << c.h << " " << c.simple;
        engine::DestroyImmediate(object);
    }
}

TEST_F(ScalingTest, SafeAreaDataTakesTheUnroundedFactorOfTheScalerBeside) {
    using namespace Utils::View::SafeArea;
    // The container is static; it is cleared here and at the end so that the key "game" does not
    // carry over between tests.
    SafeAreaDataContainer::Clear();
    engine::Screen::SetSize(1080, 1920);
    // The safe area begins 135 pixels above the bottom edge and is 1785 pixels high.
    engine::Screen::SetSafeArea({0, 135, 1080, 1920 - 135});
    auto* canvas = engine::GameObject::Create("Game canvas");
    canvas->AddComponent<SafeAreaCanvasScaler>();
    auto* data = canvas->AddComponent<SafeAreaData>();
    data->SetKey("game");
    Frames(1);
    EXPECT_FLOAT_EQ(data->ScaleFactor(), 3.375f);

    auto* element = engine::GameObject::Create("bar");
    element->AddComponent<ui::RectTransform>();
    auto* pos = element->AddComponent<SafeAreaPos>();
    // Links the element to the data registered under the same key, on a different object.
    pos->dataKey = "game";
    pos->sides = Bottom;
    Frames(1);
    // A factor rounded to 3 would move the bar by 45, so 40 shows that the unrounded one is used.
    EXPECT_FLOAT_EQ(element->GetComponent<ui::RectTransform>()->AnchoredPosition().y, 40.0f);  // 135 / 3.375
    SafeAreaDataContainer::Clear();
}

TEST_F(ScalingTest, MatchPreferenceIsCopiedIntoScalersBeside) {
    engine::Screen::SetSize(1080, 1920);
    auto* prefs = engine::GameObject::Create("prefs")->AddComponent<ScalePreferences>();
    EXPECT_FLOAT_EQ(ScalePreferences::MatchWidthOrHeight, 0.0f);  // r = 1.78 > 0.56: less
    engine::Screen::SetSize(2000, 1000);  // r = 0.5: greater
    // Called by hand to work the preference out again for the new screen.
    prefs->Awake();
    EXPECT_FLOAT_EQ(ScalePreferences::MatchWidthOrHeight, 1.0f);

    auto* object = engine::GameObject::Create("camera");
    object->SetActive(false);
    auto* canvasScaler = object->AddComponent<ui::CanvasScaler>();
    auto* ortho = object->AddComponent<OrthographicScaler>();
    // Copies the static preference into both scalers on this object, which stays inactive until
    // all three components are present.
    object->AddComponent<ScaleSetup>();
    object->SetActive(true);
    EXPECT_FLOAT_EQ(canvasScaler->matchWidthOrHeight, 1.0f);
    EXPECT_FLOAT_EQ(ortho->matchWidthOrHeight(), 1.0f);
}

TEST_F(ScalingTest, OrthographicScalerModes) {
    using Mode = OrthographicScaler::ScaleMode;
    using Match = OrthographicScaler::ScreenMatchMode;
    using Unit = OrthographicScaler::Unit;
    // Against the 800x600 reference, a 1600x900 screen has ratios 2 for width and 1.5 for height.
    // Shrink takes the larger and Expand the smaller. A match of 0.5 blends them geometrically,
    // sqrt(2 * 1.5) = 1.732, and a match of 7 is clamped to 1, which means height alone.
    struct Case {
        const char* what;
        int w, h;
        // A density of 0 means unknown, and 96 is used in its place: in points that gives 96 / 72.
        float dpi;
        Mode mode;
        Match match;
        float matchValue;
        Unit unit;
        float scale;       // applied
        // Normally the scale times the 100 reference pixels per unit. In physical size mode the
        // 100 is first multiplied by units per inch / 96, giving 75 for points and 100 / 96 for
        // inches.
        float screenScale; // pixels per world unit
    } cases[] = {
        {"blend", 1600, 900, 420, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, Unit::Points, 1.7320508f, 173.20508f},
        {"shrink", 1600, 900, 420, Mode::ScaleWithScreenSize, Match::Shrink, 0, Unit::Points, 2.0f, 200.0f},
        {"expand", 1600, 900, 420, Mode::ScaleWithScreenSize, Match::Expand, 0, Unit::Points, 1.5f, 150.0f},
        {"match clamped", 1600, 900, 420, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 7.0f, Unit::Points, 1.5f, 150.0f},
        {"no density", 1080, 1920, 0, Mode::ConstantPhysicalSize, Match::Shrink, 0, Unit::Points, 96.0f / 72.0f, 96.0f / 72.0f * 75.0f},
        {"inches", 1080, 1920, 300, Mode::ConstantPhysicalSize, Match::Shrink, 0, Unit::Inches, 300.0f, 300.0f * 100.0f / 96.0f},
        {"pixel", 1080, 1920, 300, Mode::ConstantPixelSize, Match::Shrink, 0, Unit::Points, 1.0f, 100.0f},
    };
    for (const auto& c : cases) {
        engine::Screen::SetSize(c.w, c.h);
        engine::Screen::SetDpi(c.dpi);
        auto* object = engine::GameObject::Create("camera");
        object->SetActive(false);
        auto* camera = object->AddComponent<render2d::Camera>();
        auto* scaler = object->AddComponent<OrthographicScaler>();
        scaler->SetUiScaleMode(c.mode);
        scaler->SetReferenceResolution({800, 600});
        scaler->SetScreenMatchMode(c.match);
        scaler->SetMatchWidthOrHeight(c.matchValue);
        scaler->SetPhysicalUnit(c.unit);
        // The first calculation runs here, after every setter, and so with the full configuration.
        object->SetActive(true);
        EXPECT_NEAR(scaler->AppliedScale(), c.scale, 1e-3) << c.what;
        EXPECT_NEAR(scaler->ScreenScale(), c.screenScale, 1e-2) << c.what;
        // The camera shows the screen in world units: half its height is the orthographic size.
        EXPECT_NEAR(camera->OrthographicSize(), c.h / (2.0f * c.screenScale), 1e-3) << c.what;
        // World (0, 0) is the screen's bottom-left corner.
        EXPECT_NEAR(object->LocalPosition().x, c.w / (2.0f * scaler->ScreenScale()), 1e-3) << c.what;
        // In the "shrink" case this is 900 / 200 = 4.5 units, twice the orthographic size of 2.25.
        EXPECT_NEAR(scaler->ScreenSize().y, c.h / scaler->ScreenScale(), 1e-3) << c.what;
        object->SetActive(false);  // disabled: scale 1 again
        // Scale 1 times 100 pixels per unit; the physical size adjustment no longer applies
        // either.
        EXPECT_FLOAT_EQ(scaler->ScreenScale(), 100.0f);
        engine::DestroyImmediate(object);
    }
}

// The blend of width and height is worked out again whenever the screen or the match changes.
TEST_F(ScalingTest, AnOrthographicScalerFollowsTheScreenAndTheMatchFrameByFrame) {
    engine::Screen::SetSize(1600, 900);
    auto* object = engine::GameObject::Create("camera");
    object->SetActive(false);
    object->AddComponent<render2d::Camera>();
    auto* scaler = object->AddComponent<OrthographicScaler>();
    scaler->SetUiScaleMode(OrthographicScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({800, 600});
    scaler->SetScreenMatchMode(OrthographicScaler::ScreenMatchMode::MatchWidthOrHeight);
    scaler->SetMatchWidthOrHeight(0.5f);
    object->SetActive(true);
    // The steps build on each other: the last two keep the 1600x600 screen, whose ratios are 2 and
    // 1. Their even blend is sqrt(2) = 1.414, height alone gives 1 and width alone 2.
    struct Step {
        const char* what;
        std::function<void()> change;
        float scale;
    } steps[] = {
        {"as made", [] {}, 1.7320508f},
        {"unchanged", [] {}, 1.7320508f},
        {"the reference screen", [] { engine::Screen::SetSize(800, 600); }, 1.0f},
        {"twice as wide", [] { engine::Screen::SetSize(1600, 600); }, 1.4142135f},
        {"height only", [&] { scaler->SetMatchWidthOrHeight(1.0f); }, 1.0f},
        {"width only", [&] { scaler->SetMatchWidthOrHeight(0.0f); }, 2.0f},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // A change takes effect in the next frame, so one is pumped before the check.
        Frames(1);
        EXPECT_NEAR(scaler->AppliedScale(), s.scale, 1e-4);
    }
    engine::DestroyImmediate(object);
}

TEST_F(ScalingTest, TheCameraShowsTheScreenSizeTheScalerReportsWithOriginAtTheBottomLeft) {
    using Mode = OrthographicScaler::ScaleMode;
    // In the first two cases both ratios to 540x960 are 2, so the match mode makes no difference.
    // One pixel per unit then shows 540x960 units, and a hundred show 5.4x9.6. The constant pixel
    // case shows 1600 / 32 = 50 units across.
    struct Case {
        const char* what;
        int w, h;
        Mode mode;
        float pixelsPerUnit;
    } cases[] = {
        {"one pixel per unit, as the cave", 1080, 1920, Mode::ScaleWithScreenSize, 1.0f},
        {"a hundred per unit", 1080, 1920, Mode::ScaleWithScreenSize, 100.0f},
        {"landscape, constant pixels", 1600, 900, Mode::ConstantPixelSize, 32.0f},
        {"physical size", 720, 1280, Mode::ConstantPhysicalSize, 100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Screen::SetSize(c.w, c.h);
        engine::Screen::SetDpi(320);
        auto* object = engine::GameObject::Create("Main Camera");
        object->SetActive(false);
        auto* camera = object->AddComponent<render2d::Camera>();
        auto* scaler = object->AddComponent<OrthographicScaler>();
        scaler->SetUiScaleMode(c.mode);
        scaler->SetReferenceResolution({540, 960});
        scaler->SetReferencePixelsPerUnit(c.pixelsPerUnit);
        object->SetActive(true);
        Frames(1);
        const engine::Vector2 size = scaler->ScreenSize();
        // The tolerance grows with the size, because the views range from a few units to hundreds.
        EXPECT_NEAR(camera->ViewSize().x, size.x, 1e-3f * size.x);
        EXPECT_NEAR(camera->ViewSize().y, size.y, 1e-3f * size.y);
        // The pixel corners (0, 0) and (w, h) must land on the world origin and on the reported
        // screen size.
        const engine::Vector3 origin = camera->ScreenToWorldPoint({0, 0, 0});
        const engine::Vector3 corner = camera->ScreenToWorldPoint({float(c.w), float(c.h), 0});
        EXPECT_NEAR(origin.x, 0.0f, 1e-3f * size.x);
        EXPECT_NEAR(origin.y, 0.0f, 1e-3f * size.y);
        EXPECT_NEAR(corner.x, size.x, 1e-3f * size.x);
        EXPECT_NEAR(corner.y, size.y, 1e-3f * size.y);
        // ScreenScale is pixels per world unit on this camera.
        const engine::Vector3 screen = camera->WorldToScreenPoint({1.0f, 1.0f, 0});
        EXPECT_NEAR(screen.x, scaler->ScreenScale(), 1e-2f);
        engine::DestroyImmediate(object);
    }
}

TEST_F(ScalingTest, ACameraDestroyedBeforeItsScalerOnlyStopsTheScaling) {
    engine::Screen::SetSize(1080, 1920);
    auto* object = engine::GameObject::Create("Main Camera");
    auto* camera = object->AddComponent<render2d::Camera>();
    auto* scaler = object->AddComponent<OrthographicScaler>();
    scaler->SetScaleFactor(2.0f);
    Frames(1);
    EXPECT_EQ(scaler->Camera(), camera);
    // Removes the camera component alone; the object and its scaler live on.
    engine::DestroyImmediate(camera);
    engine::Screen::SetSize(720, 1280);
    Frames(2);  // each frame's Handle() finds no camera
    EXPECT_EQ(scaler->Camera(), nullptr);
    // The factor 2 times 100 pixels per unit still holds after the screen change, as it does not
    // depend on the camera.
    EXPECT_FLOAT_EQ(scaler->ScreenScale(), 200.0f);
    // Disabling and enabling run the scaler's paths once more without a camera, and must not bring
    // back the destroyed one.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(scaler->Camera(), nullptr);
}

}  // namespace
