#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/pictures/Png.h"

namespace window {

struct PresenterOptions {
    int width = 540;
    int height = 960;
    // Offscreen: SDL's software renderer into memory, no display needed. Otherwise a window.
    bool offscreen = true;
    std::string title = "Delvmar";
    std::filesystem::path fontFile;  // empty: DefaultFontFile()
    // Plays the engine's audio sources on the default audio device; without a device the run
    // goes on muted (logged once).
    bool audio = false;
    std::string audioDriver;  // empty: SDL's choice ("dummy" takes the sound and plays nothing)
};

// DejaVu Sans as fonts-dejavu-core installs it.
std::filesystem::path DefaultFontFile();

// Draws what a player sees of the current engine, once per frame after the UI pass: the 2D world
// through the main camera, then the root canvases by sorting order, each subtree depth first in
// sibling order. It also turns the window's mouse, keyboard and window events into the UI event
// system's input, the device's back key (Escape and Backspace outside a text field) and the app's
// pause, focus and quit, and plays the audio sources. Makes the screen its size when created.
class Presenter {
public:
    // Null with a reason when no display can be opened or the font cannot be read.
    static std::unique_ptr<Presenter> Create(const PresenterOptions& options, std::string& error);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Handles every pending window event (including ones pushed by tests); call before a frame.
    void PumpEvents();
    // Draws the current state and, for a window, shows it; then gives the audio device what it
    // needs of the sources' sound.
    void Draw();
    // An audio device takes the sound.
    bool AudioPlaying() const;

    // Whether the world's bottom layers that stand still are kept in a texture between frames (on
    // by default); the pixels are the same either way.
    void SetKeepStillLayers(bool on);
    // Whether turned pictures are drawn straight into an offscreen target (on by default) rather
    // than through SDL's triangles; the pixels are the same either way.
    void SetDirectTriangles(bool on);
    // Whether upright picture copies that SDL would blend, scale or tint are drawn straight into
    // an offscreen target (on by default); the pixels are the same either way.
    void SetDirectCopies(bool on);

    bool ReadPixels(pictures::Picture& out) const;
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error) const;

    struct FrameStats {
        int images = 0;
        int texts = 0;
        int textsRendered = 0;  // texts laid out again this frame (changed or new)
        int picturesDecoded = 0;
        int worldItemsKept = 0;  // world items shown from the kept texture of the still layers
        int directTriangles = 0;  // textured triangles drawn straight into the offscreen target
        int directCopies = 0;     // picture copies drawn straight into the offscreen target
        int audioFrames = 0;     // sound frames given to the audio device
        float audioPeak = 0.0f;  // the loudest of them (0 to 1)
    };
    const FrameStats& LastFrame() const;

    struct Impl;

private:
    explicit Presenter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace window
