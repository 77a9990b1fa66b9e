/*
 * Opens an SDL window, or a plain memory surface when offscreen, and ties it to the engine. Create
 * builds everything in a fixed order and the destructors take it down in reverse, because fonts,
 * textures and renderers need SDL still running. PumpEvents passes queued SDL events to Handle,
 * which turns them into touches, UI events, key presses and pause or focus changes, while Draw
 * renders a frame, shows it and feeds the audio. The renderer and the textures cached for it live
 * and die together, so an offscreen resize rebuilds both.
 */
#include "platform/window/Presenter.h"

#include <fstream>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/input/Touch.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/window/PresenterImpl.h"

namespace window {

namespace {

// SDL and its font library are started once for all presenters alive at a time.
int g_users = 0;

// Counts a user only on full success. After a failure everything started here is already undone,
// so StopLibraries must not be called for it.
bool StartLibraries(Uint32 subsystems, std::string& error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the app handles SIGINT and SIGTERM itself
    if (SDL_InitSubSystem(subsystems) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (g_users == 0 && TTF_Init() != 0) {
        // The message is copied before the subsystems go down.
        error = TTF_GetError();
        SDL_QuitSubSystem(subsystems);
        return false;
    }
    ++g_users;
    return true;
}

// Must get the same flags as the matching start, since SDL counts users per subsystem. The font
// library stops only with the last presenter, so fonts have to be closed before this.
void StopLibraries(Uint32 subsystems) {
    if (--g_users == 0) TTF_Quit();
    SDL_QuitSubSystem(subsystems);
}

// Offscreen leaves video out, so it works on a machine with no display.
Uint32 Subsystems(const PresenterOptions& o) { return o.offscreen ? SDL_INIT_EVENTS : SDL_INIT_VIDEO | SDL_INIT_EVENTS; }

// An empty file counts as unreadable, the same as a missing one.
bool ReadFont(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return !out.empty();
}

// Reads the width, height and window already stored in p, so those must be set first. On failure a
// surface may be left in p, and DropTarget frees it.
bool MakeTarget(Presenter::Impl& p, std::string& error) {
    if (p.options.offscreen) {
        p.surface = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (p.surface != nullptr) p.renderer = SDL_CreateSoftwareRenderer(p.surface);
    } else {
        p.renderer = SDL_CreateRenderer(p.window, -1, 0);
        // The first call lets SDL choose a driver. Software rendering is asked for by name only if
        // that fails.
        if (p.renderer == nullptr) p.renderer = SDL_CreateRenderer(p.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (p.renderer == nullptr) {
        error = std::string("cannot make a renderer: ") + SDL_GetError();
        return false;
    }
    // Blending is a setting of the renderer, so it has to be set again for each new one.
    SDL_SetRenderDrawBlendMode(p.renderer, SDL_BLENDMODE_BLEND);
    return true;
}

// Textures belong to the renderer and go first, and the software renderer draws into the surface,
// so the surface goes last. Clearing the maps and pointers leaves nothing stale and makes a second
// call harmless, as when a resize is later followed by destruction.
void DropTarget(Presenter::Impl& p) {
    p.DropStillLayers();
    for (auto& [key, entry] : p.pictures) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
        if (entry.sameFormat) SDL_DestroyTexture(entry.sameFormat);
    }
    p.pictures.clear();
    p.pictureOfTexture.clear();
    for (auto& [key, entry] : p.texts)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    p.texts.clear();
    if (p.renderer) SDL_DestroyRenderer(p.renderer);
    p.renderer = nullptr;
    if (p.surface) SDL_FreeSurface(p.surface);
    p.surface = nullptr;
}

// True only if the selected object has an input field and that field has focus. A missing event
// system, selection or field gives false.
bool EditingText() {
    auto* es = ui::EventSystem::Current();
    engine::GameObject* selected = es != nullptr ? es->CurrentSelectedGameObject() : nullptr;
    auto* field = selected != nullptr ? selected->GetComponent<ui::InputField>() : nullptr;
    return field != nullptr && field->IsFocused();
}

}  // namespace

std::filesystem::path DefaultFontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

Presenter::Impl::~Impl() {
    // The order matters below: the renderer was made for the window, so DropTarget has to run
    // before the window is destroyed.
    CloseAudio();
    for (auto& [size, font] : fonts) TTF_CloseFont(font);
    fonts.clear();
    DropTarget(*this);
    if (window) SDL_DestroyWindow(window);
}

// Returns null with error filled in on failure. The font is read before SDL starts, so a bad path
// fails without opening a display.
std::unique_ptr<Presenter> Presenter::Create(const PresenterOptions& options, std::string& error) {
    if (options.width <= 0 || options.height <= 0 || options.width > 8192 || options.height > 8192) {
        error = "the screen size must be between 1 and 8192 pixels per side";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    const auto fontFile = options.fontFile.empty() ? DefaultFontFile() : options.fontFile;
    if (!ReadFont(fontFile, impl->fontData)) {
        error = "the font " + fontFile.string() + " cannot be read (Debian package fonts-dejavu-core)";
        return nullptr;
    }
    if (!StartLibraries(Subsystems(options), error)) {
        error = (options.offscreen ? "cannot start SDL: " : "no display can be opened: ") + error;
        return nullptr;
    }
    // From here on the presenter owns the started libraries, so any early return runs its
    // destructor, which frees what exists so far and stops them.
    std::unique_ptr<Presenter> presenter(new Presenter(std::move(impl)));
    Impl& p = *presenter->impl_;
    p.width = options.width;
    p.height = options.height;
    if (!options.offscreen) {
        p.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, p.width,
                                    p.height, SDL_WINDOW_RESIZABLE);
        if (p.window == nullptr) {
            error = std::string("no display can be opened: ") + SDL_GetError();
            return nullptr;
        }
    }
    if (!MakeTarget(p, error)) return nullptr;
    // The window may not get the size asked for, so the drawing size is taken from the renderer,
    // in pixels.
    if (p.window) SDL_GetRendererOutputSize(p.renderer, &p.width, &p.height);
    // A font that does not load at all is as bad as a missing one: find out now.
    if (p.Font(16) == nullptr) {
        error = "the font " + fontFile.string() + " cannot be used: " + TTF_GetError();
        return nullptr;
    }
    if (engine::Engine::HasCurrent()) engine::Screen::SetSize(p.width, p.height);
    if (p.window) SDL_StartTextInput();
    // The outcome of this does not decide whether Create succeeds; AudioPlaying tells if a device
    // is open.
    if (options.audio) p.OpenAudio();
    return presenter;
}

Presenter::Presenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Presenter::~Presenter() {
    // The options live in the Impl, so the flags are worked out before it is released. The
    // libraries stop only after its SDL and font objects are gone.
    const Uint32 subsystems = Subsystems(impl_->options);
    impl_.reset();
    StopLibraries(subsystems);
}

void Presenter::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) impl_->Handle(event);
}

void Presenter::Draw() {
    impl_->DrawFrame();
    // Offscreen there is nothing to show; the frame stays in the surface for ReadPixels.
    if (impl_->window) SDL_RenderPresent(impl_->renderer);
    impl_->FeedAudio();
}

void Presenter::SetKeepStillLayers(bool on) {
    // Turning this off also frees the kept layers at once; turning it on only sets the flag.
    impl_->stillLayersOn = on;
    if (!on) impl_->DropStillLayers();
}

void Presenter::SetDirectTriangles(bool on) { impl_->directTriangles = on; }

void Presenter::SetDirectCopies(bool on) { impl_->directCopies = on; }

// Tells whether a device is open, so it stays true while lost focus has the sound paused.
bool Presenter::AudioPlaying() const { return impl_->audioDevice != 0; }

bool Presenter::ReadPixels(pictures::Picture& out) const {
    out.width = impl_->width;
    out.height = impl_->height;
    // Four bytes per pixel with no row padding, so 1920 by 1080 takes 8294400 bytes. The cast
    // makes the product a size_t instead of an int.
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    return SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), out.width * 4) == 0;
}

bool Presenter::SaveScreenshot(const std::filesystem::path& file, std::string& error) const {
    pictures::Picture picture;
    if (!ReadPixels(picture)) {
        error = std::string("cannot read the screen: ") + SDL_GetError();
        return false;
    }
    std::string png;
    if (!pictures::EncodePng(picture, png, error)) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // Closing first flushes the data, so the check below catches a failed open, write or flush
    // alike.
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

const Presenter::FrameStats& Presenter::LastFrame() const { return impl_->stats; }

// With an 800 by 600 window drawn at 1600 by 1200 pixels, both scales are 2 and the point (100,
// 50) becomes (200, 1100). Without a window the scale is 1 and only y is flipped.
engine::Vector2 Presenter::Impl::ToScreen(int x, int y) const {
    // Window points to screen pixels (they differ on high-density displays), origin bottom left.
    int ww = width, wh = height;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(width) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(height) / static_cast<float>(wh) : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(height) - static_cast<float>(y) * sy};
}

void Presenter::Impl::Handle(const SDL_Event& e) {
    ui::EventSystem* es = ui::EventSystem::Current();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // The position is kept for every button, because wheel events below use the last known
            // one.
            mouseX = e.button.x;
            mouseY = e.button.y;
            if (e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown = true;
            input::Touches::Queue({0, input::TouchEventKind::Down, ToScreen(e.button.x, e.button.y)});
            if (es) es->QueuePointerDown(0, ToScreen(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            mouseX = e.motion.x;
            mouseY = e.motion.y;
            // Moves count only while the left button is held, so hovering sends nothing.
            if (mouseDown) input::Touches::Queue({0, input::TouchEventKind::Move, ToScreen(e.motion.x, e.motion.y)});
            if (mouseDown && es) es->QueuePointerMove(0, ToScreen(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            // An up with no recorded down is dropped, so each Up queued here follows a Down.
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
            mouseDown = false;
            input::Touches::Queue({0, input::TouchEventKind::Up, ToScreen(e.button.x, e.button.y)});
            if (es) es->QueuePointerUp(0, ToScreen(e.button.x, e.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            if (!es) break;
            // SDL marks reversed scrolling with this flag; a preciseY of 1.5 then becomes -1.5.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            es->QueueScroll(ToScreen(mouseX, mouseY), {e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }
        case SDL_TEXTINPUT:
            if (es) es->QueueText(e.text.text);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            const bool editing = EditingText();
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                if (es) es->QueueKey(key == SDLK_RETURN ? ui::Key::Return : ui::Key::KeypadEnter);
            } else if ((key == SDLK_ESCAPE || key == SDLK_BACKSPACE) && editing) {
                if (es) es->QueueKey(key == SDLK_ESCAPE ? ui::Key::Escape : ui::Key::Backspace);
            } else if ((key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) && e.key.repeat == 0) {
                // Android's back button.
                engine::Input::PressKey(engine::KeyCode::Escape);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (!engine::Engine::HasCurrent()) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    int w = e.window.data1, h = e.window.data2;
                    // Same limits as in Create; a size outside them is ignored and the old one
                    // stays.
                    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) break;
                    if (window) {
                        // The event gives window points, so the pixel size is asked from the
                        // renderer.
                        SDL_GetRendererOutputSize(renderer, &w, &h);
                    } else if (w != width || h != height) {
                        // The surface has a fixed size and must be replaced. MakeTarget reads
                        // these two fields, so they are set before it runs.
                        width = w;
                        height = h;
                        std::string error;
                        DropTarget(*this);
                        if (!MakeTarget(*this, error)) engine::LogError("Presenter: " + error);
                    }
                    width = w;
                    height = h;
                    engine::Screen::SetSize(w, h);
                    break;
                }
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Repeated losses are ignored, and so is a gain with no loss before it, so
                    // pausing and resuming stay paired. Gaining focus undoes the engine calls in
                    // reverse order: unpause first, then focus.
                    if (focusLost) break;
                    focusLost = true;
                    if (audioDevice != 0) SDL_PauseAudioDevice(audioDevice, 1);
                    engine::Engine::Current().SetFocused(false);
                    engine::Engine::Current().SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!focusLost) break;
                    focusLost = false;
                    if (audioDevice != 0) SDL_PauseAudioDevice(audioDevice, 0);
                    engine::Engine::Current().SetPaused(false);
                    engine::Engine::Current().SetFocused(true);
                    break;
                default: break;
            }
            break;
        case SDL_QUIT:
            if (engine::Engine::HasCurrent()) engine::Application::Quit();
            break;
        default: break;
    }
}

}  // namespace window
