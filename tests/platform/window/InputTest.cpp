/*
 * Pushes SDL events onto SDL's own queue and checks what arrives at the other end: clicks,
 * scrolling, typed text, back presses, touches, and the quit, pause and resize callbacks. The
 * helpers only queue an event; nothing reacts until the fixture's Frame() pumps the queue, ticks
 * the engine and draws. Events queued before one Frame() therefore arrive together, and a test
 * that needs motion spread over time calls Frame() between them. Extra frames with nothing queued
 * show that a press is not reported twice.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "framework/backpress/BackPressFeature.h"
#include "framework/core/DOZA.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/input/Touch.h"
#include "platform/ui/InputField.h"
#include "tests/framework/FrameworkFakes.h"
#include "tests/platform/window/TestScreens.h"

namespace {

// Window events as SDL delivers them (positions in window pixels from the top left).
void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

// Queues the press alone: no release follows, so each call has to count as a press of its own.
void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

void Window(Uint8 event, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = w;
    e.window.data2 = h;
    SDL_PushEvent(&e);
}

// Counts the updates in which Escape went down, to show whether a key reached the game as "back".
struct BackKeyProbe : engine::Component {
    int presses = 0;
    void Update() override { presses += engine::Input::GetKeyDown(engine::KeyCode::Escape) ? 1 : 0; }
};

struct Input : ::testing::Test {
    windowtest::Screen screen;
    ui::EventSystem* events = ui::CreateEventSystem();

    // Pumping comes before the tick so that events queued by the test are seen by this frame's
    // updates, not the next one's.
    void Frame() {
        screen.presenter->PumpEvents();
        screen.engine.Tick(1.0 / 60.0);
        screen.presenter->Draw();
    }
};

TEST_F(Input, MouseClickPressesTheButtonUnderItOnce) {
    auto* button = ui::AddButton(screen.Place("button", 50, 50, 100, 40));
    ui::AddImage(button->GetComponent<ui::RectTransform>());
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Frame();
    // Press and release sit in the same pump, so a click shorter than a frame must still count.
    // The rectangle covers (50, 50) to (150, 90).
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 70);
    Mouse(SDL_MOUSEBUTTONUP, 100, 70);
    Frame();
    Frame();
    EXPECT_EQ(clicks, 1);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 150);  // beside it
    Mouse(SDL_MOUSEBUTTONUP, 100, 150);
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Input, DragAndWheelScrollAScrollView) {
    auto view = ui::CreateScrollView("list", screen.root, {100, 200}, {100, 1000});
    // Without inertia the content stops at the release, which makes the final offset exact.
    view.scroll->inertia = false;
    view.scroll->movementType = ui::ScrollRect::MovementType::Clamped;
    Frame();
    const float start = view.content->AnchoredPosition().y;
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    Frame();
    // Eight moves of 10 pixels, one per frame, take the pointer from 200 to 120.
    for (int y = 190; y >= 120; y -= 10) {
        Mouse(SDL_MOUSEMOTION, 100, y);
        Frame();
    }
    Mouse(SDL_MOUSEBUTTONUP, 100, 120);
    Frame();
    // Dragged up by 80 pixels; the first 10 only tell a drag from a tap.
    const float dragged = 80.0f - static_cast<float>(events->pixelDragThreshold);
    EXPECT_NEAR(view.content->AnchoredPosition().y - start, dragged, 1.0f);

    Mouse(SDL_MOUSEMOTION, 100, 150);  // the wheel turns where the mouse is
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = -1.0f;  // towards the player: further down the list
    SDL_PushEvent(&wheel);
    Frame();
    EXPECT_NEAR(view.content->AnchoredPosition().y - start, dragged + view.scroll->scrollSensitivity, 1.0f);
}

TEST_F(Input, TypingGoesIntoTheFocusedFieldAndBackspaceEditsIt) {
    auto* rect = screen.Place("field", 20, 20, 160, 40);
    ui::AddImage(rect);
    auto* field = rect->GetGameObject()->AddComponent<ui::InputField>();
    auto* back = engine::GameObject::Create("back")->AddComponent<BackKeyProbe>();
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 40);
    Mouse(SDL_MOUSEBUTTONUP, 100, 40);
    Frame();
    ASSERT_TRUE(field->IsFocused());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The last letter takes two bytes in UTF-8, so Backspace must remove a whole character: "Or"
    // is left, not a stray byte.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Orë");
    SDL_PushEvent(&text);
    Frame();
    Key(SDLK_BACKSPACE);
    Frame();
    EXPECT_EQ(field->GetText(), "Or");
    // Backspace also means "back" when no field is focused; one more frame makes sure it does not
    // reach the probe late.
    Frame();
    EXPECT_EQ(back->presses, 0);
}

// Adds the back-press feature to the window fixture. The config and root are passed by address, so
// they are members that outlive the reset in TearDown().
struct BackButton : Input {
    fakes::ManualRoot root;
    GCConfig config;
    BackPressFeature* backPress = nullptr;

    void SetUp() override {
        DOZA::Reset();
        DOZA::InternalInit(&config, &root, [this](const GCConfig&, IAppEvents&) {
            // The storage takes ownership of the feature; backPress only borrows it. The factory
            // has to run inside InternalInit, since the pointer is used right after it.
            std::vector<std::unique_ptr<Feature>> list;
            auto b = std::make_unique<BackPressFeature>();
            backPress = b.get();
            list.push_back(std::move(b));
            return std::make_unique<FeatureStorage>(std::move(list));
        });
        backPress->Initialize(FeaturesInitData{}, nullptr, nullptr);
        backPress->Enable();
    }
    void TearDown() override { DOZA::Reset(); }
};

// Returning true marks the press as handled, which keeps it from older listeners.
struct Listener : IBackPressListener {
    explicit Listener(int& n) : presses(n) {}
    bool OnBackPress() override {
        ++presses;
        return true;
    }
    int& presses;
};

TEST_F(BackButton, EscapeAndBackspaceReachTheNewestListenerOncePerPress) {
    int older = 0, newest = 0;
    Listener a(older), b(newest);
    backPress->AddListener(&a);
    backPress->AddListener(&b);
    Key(SDLK_ESCAPE);
    Frame();
    Frame();
    EXPECT_EQ(newest, 1);
    Key(SDLK_BACKSPACE);
    Frame();
    EXPECT_EQ(newest, 2);
    EXPECT_EQ(older, 0);
}

// The count is static so that it can still be read after Shutdown(), whatever became of the
// component; the test sets it to zero first.
struct QuitProbe : engine::Component {
    static int quits;
    void OnApplicationQuit() override { ++quits; }
};
int QuitProbe::quits = 0;

TEST_F(Input, ClosingTheWindowQuitsThroughTheAppsQuit) {
    QuitProbe::quits = 0;
    engine::GameObject::Create("probe")->AddComponent<QuitProbe>();
    Frame();
    EXPECT_FALSE(screen.engine.QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frame();
    ASSERT_TRUE(screen.engine.QuitRequested());
    screen.engine.Shutdown();
    EXPECT_EQ(QuitProbe::quits, 1);
}

struct PauseProbe : engine::Component {
    std::vector<std::string>* trace = nullptr;
    void OnApplicationPause(bool paused) override { trace->push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { trace->push_back(focused ? "focus" : "blur"); }
};

TEST_F(Input, FocusIsPauseAndResumeAndResizeIsTheScreenSize) {
    std::vector<std::string> trace;
    engine::GameObject::Create("probe")->AddComponent<PauseProbe>()->trace = &trace;
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);  // a window starts focused: nothing to resume
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    // Losing focus gives blur before pause, and regaining it mirrors that order. The repeated loss
    // and the first gain add nothing.
    EXPECT_EQ(trace, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));

    Window(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200);
    Frame();
    EXPECT_EQ(engine::Screen::Width(), 300);
    EXPECT_EQ(engine::Screen::Height(), 200);
    EXPECT_FLOAT_EQ(screen.canvas->ScaleFactor(), 1.5f);  // matches the reference width of 200
    // The surface read back must have the new size too, not just the engine's idea of the screen.
    pictures::Picture shot;
    ASSERT_TRUE(screen.presenter->ReadPixels(shot));
    EXPECT_EQ(shot.width, 300);
}

}  // namespace

namespace {

TEST_F(Input, LeftMouseButtonIsTouchZero) {
    const int h = engine::Screen::Height();
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 40);
    Frame();
    ASSERT_EQ(input::Touches::Count(), 1);
    EXPECT_EQ(input::Touches::Get(0).phase, input::TouchPhase::Began);
    // SDL counts y from the top and touches from the bottom, so 40 in the window is h - 40 here.
    EXPECT_FLOAT_EQ(input::Touches::Get(0).position.y, static_cast<float>(h - 40));
    Mouse(SDL_MOUSEMOTION, 100, 30);
    Frame();
    EXPECT_EQ(input::Touches::Get(0).phase, input::TouchPhase::Moved);
    EXPECT_FLOAT_EQ(input::Touches::Get(0).deltaPosition.y, 10.0f);  // up the window is up the screen
    Mouse(SDL_MOUSEBUTTONUP, 100, 30);
    Frame();
    EXPECT_EQ(input::Touches::Get(0).phase, input::TouchPhase::Ended);
    // The ended touch is reported for one frame and then dropped.
    Frame();
    EXPECT_EQ(input::Touches::Count(), 0);
    Mouse(SDL_MOUSEMOTION, 120, 30);  // moving without the button is no touch
    Frame();
    EXPECT_EQ(input::Touches::Count(), 0);
}

}  // namespace
