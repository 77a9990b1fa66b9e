/*
 * Checks how the photo overlay opens, zooms, pans and closes, using a 1000 x 1000 screen and
 * pointer events built by hand. Each press, drag and release goes to the pinch detector first and
 * then to the controller, so the controller can act on what the detector already knows about the
 * fingers. Time passes only through the driver, in frames of 0.05 s, and the tests run enough of
 * them for an animation or a tap's waiting time to end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "clans/screens/photo/PhotoController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/testing/UiDriver.h"

namespace {

using Clans::UI::PhotoController;

// The viewer's overlay at 1000 x 1000 on a canvas, driven by hand-made pointer events.
class PhotoControllerTest : public ::testing::Test {
protected:
    PhotoControllerTest() {
        engine::Screen::SetSize(1000, 1000);
        auto* canvas = ui::CreateCanvas("Canvas", {1000, 1000})->GetComponent<ui::RectTransform>();
        photo = Clans::UI::BuildPhotoOverlay(canvas->GetGameObject());
        auto* rect = photo->GetComponent<ui::RectTransform>();
        // With both anchors at the centre, the size delta is the real size, so the overlay
        // measures 1000 x 1000.
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect->SetSizeDelta({1000, 1000});
        pinch = photo->GetComponent<Korvel::UI::Additional::PinchZoomUI>();
        // Active for one frame so that its start step is over, then hidden again, as the tests
        // expect to find it before Show.
        photo->GetGameObject()->SetActive(true);
        driver.Frames(1);  // its start step
        photo->GetGameObject()->SetActive(false);
    }
    void Picture(int width, int height) {
        auto texture = std::make_shared<ui::Texture>();
        texture->name = "photo";
        texture->width = width;
        texture->height = height;
        photo->image->SetTexture(texture);
    }
    // The default picture is twice as wide as the screen, so its fitted scale is 1000 / 2000 =
    // 0.5. The 0.3 s lets the opening finish.
    void Open(int width = 2000, int height = 1000) {
        Picture(width, height);
        photo->Show();
        Seconds(0.3);
    }
    ui::PointerEventData Event(int id, engine::Vector2 at, engine::Vector2 press) {
        ui::PointerEventData e;
        e.pointerId = id;
        e.position = at;
        e.pressPosition = press;
        return e;
    }
    void Down(int id, engine::Vector2 at = {500, 500}) {
        auto e = Event(id, at, at);
        pinch->OnPointerDown(e);
        photo->OnPointerDown(e);
    }
    void Up(int id, engine::Vector2 at = {500, 500}) {
        auto e = Event(id, at, at);
        pinch->OnPointerUp(e);
        photo->OnPointerUp(e);
    }
    // The press point stays where the finger went down, so at gives the whole distance so far, not
    // the step since the last drag.
    void Drag(int id, engine::Vector2 at, engine::Vector2 press = {500, 500}) {
        auto e = Event(id, at, press);
        pinch->OnDrag(e);
        photo->OnDrag(e);
    }
    // The click is a separate event sent after the release, and only the controller receives it.
    void Tap() {
        Down(0);
        Up(0);
        auto e = Event(0, {500, 500}, {500, 500});
        photo->OnPointerClick(e);
    }
    bool Shown() const { return photo->GetGameObject()->ActiveSelf(); }
    float Alpha() const { return photo->background->color.a; }
    // Adding a half rounds to the nearest frame: 0.3 / 0.05 comes out just under 6 in floating
    // point and would otherwise be cut to 5.
    void Seconds(double s) { driver.Frames(static_cast<int>(s / 0.05 + 0.5)); }

    engine::Engine engine;
    // Takes a reference to engine, so it must be declared after it.
    ui::testing::UiDriver driver{engine, 0.05};
    PhotoController* photo = nullptr;
    Korvel::UI::Additional::PinchZoomUI* pinch = nullptr;
};

TEST_F(PhotoControllerTest, AWidePictureOpensFittedAndAPinchStopsAtHalfTheFitAndClosesBelowItsCloseScale) {
    Open();
    EXPECT_FLOAT_EQ(photo->MinScale(), 0.5f);
    EXPECT_FLOAT_EQ(photo->ImageScale(), 0.5f);
    EXPECT_EQ(photo->GetComponent<ui::CanvasGroup>()->alpha, 1.0f);
    pinch->OnPinchStarted().Invoke();
    // A positive difference shrinks: 0.5 - 0.5 would be 0, but the scale is held at half the fit,
    // 0.25.
    pinch->SetScaleDiff(0.5f);  // fingers closing a long way
    EXPECT_FLOAT_EQ(photo->ImageScale(), 0.25f);
    // Counted from the held scale, not from where the pinch began: 0.25 + 0.1 = 0.35.
    pinch->SetScaleDiff(-0.1f);
    EXPECT_FLOAT_EQ(photo->ImageScale(), 0.35f);
    pinch->OnPinchEnded().Invoke();  // above 0.325: back to the fit, still open
    Seconds(0.3);
    EXPECT_FLOAT_EQ(photo->ImageScale(), 0.5f);
    EXPECT_TRUE(Shown());
    pinch->OnPinchStarted().Invoke();
    // 0.5 - 0.175 lands on the close scale of 0.325 itself, which already closes.
    pinch->SetScaleDiff(0.175f);
    EXPECT_FLOAT_EQ(photo->ImageScale(), 0.325f);
    pinch->OnPinchEnded().Invoke();
    Seconds(0.3);
    EXPECT_FALSE(Shown());
    EXPECT_FLOAT_EQ(photo->ImageScale(), 0.5f);
}

TEST_F(PhotoControllerTest, OneTapClosesAfterTheWaitADoubleTapZoomsInAndBack) {
    Open();
    Tap();
    // A single tap must wait for a possible second one, so the viewer is still open after 0.15 s
    // and closed by 0.45 s.
    Seconds(0.15);
    EXPECT_TRUE(Shown());
    Seconds(0.3);
    EXPECT_FALSE(Shown());

    Open();
    Tap();
    Seconds(0.1);
    Tap();
    Seconds(0.3);
    EXPECT_TRUE(Shown());
    EXPECT_FLOAT_EQ(photo->ImageScale(), 1.0f);
    Tap();
    Seconds(0.1);
    Tap();
    Seconds(0.3);
    EXPECT_FLOAT_EQ(photo->ImageScale(), 0.5f);
    EXPECT_TRUE(Shown());

    // A tap that ends a drag neither closes nor zooms.
    Down(0);
    Drag(0, {520, 530});
    Up(0, {520, 530});
    // The click lies 20 and 30 units from its press point, which marks it as the end of a drag.
    auto e = Event(0, {520, 530}, {500, 500});
    photo->OnPointerClick(e);
    Seconds(0.4);
    EXPECT_TRUE(Shown());
    EXPECT_FLOAT_EQ(photo->ImageScale(), 0.5f);
}

TEST_F(PhotoControllerTest, AVerticalSwipeFadesTheBackgroundAndClosesOnReleaseButNeverWhileZoomedOrPinching) {
    Open();
    Down(0);
    Drag(0, {500, 620});
    EXPECT_NEAR(Alpha(), 0.6f, 1e-5f);
    EXPECT_TRUE(photo->Closing());
    // Once the swipe has taken over, pinch detection is off so the two gestures cannot run
    // together.
    EXPECT_FALSE(pinch->DetectEnabled());
    Drag(0, {500, 700});
    EXPECT_EQ(Alpha(), 0.0f);
    Up(0, {500, 700});
    Seconds(0.3);
    EXPECT_FALSE(Shown());

    // Moving back under the threshold before the release keeps it open.
    Open();
    Down(0);
    // An upward swipe counts like a downward one: 120 units begin the closing, and coming back to
    // 50 calls it off.
    Drag(0, {500, 380});
    Drag(0, {500, 450});
    Up(0, {500, 450});
    Seconds(0.3);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Alpha(), 1.0f);

    // Zoomed in: the swipe pans.
    Tap();
    Seconds(0.1);
    Tap();
    Seconds(0.3);
    ASSERT_FLOAT_EQ(photo->ImageScale(), 1.0f);
    Down(0);
    Drag(0, {500, 700});
    Up(0, {500, 700});
    Seconds(0.3);
    EXPECT_TRUE(Shown());

    // A second finger: the pinch blocks the swipe until every finger is up.
    Open();
    Down(0);
    Down(1, {600, 600});
    Drag(0, {500, 700});
    Up(1, {600, 600});
    // One finger has left but the other has been down since the pinch, so its 220 units still do
    // not count as a swipe.
    Drag(0, {500, 720});
    Up(0, {500, 720});
    Seconds(0.3);
    EXPECT_TRUE(Shown());
}

TEST_F(PhotoControllerTest, APictureWithoutASizeShowsNothingAndPanningIsHeldToTheExtraSize) {
    Picture(0, 1000);
    photo->Show();
    Seconds(0.3);
    EXPECT_FALSE(Shown());
    Open(2000, 1000);
    // Without safe-area data under "core" distances are taken as they are.
    EXPECT_EQ(photo->ScaleFactor(), 1.0f);
    // At the fit nothing moves; at scale 1 a 2000-wide picture moves 500 each way.
    EXPECT_EQ(photo->ValidatePos(300, 0.5f, 2000), 0.0f);
    // The scaled width 2000 x 1.0 exceeds the 1000 wide view by 1000, half on each side, so 800 is
    // cut to 500. At scale 0.5 the picture just fits and the excess is 0.
    EXPECT_EQ(photo->ValidatePos(800, 1.0f, 2000), 500.0f);
    EXPECT_EQ(photo->ValidatePos(-800, 1.0f, 2000), -500.0f);
    EXPECT_EQ(photo->ValidatePos(100, 1.0f, 2000), 100.0f);
}

}  // namespace
