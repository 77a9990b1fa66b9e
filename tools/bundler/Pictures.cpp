/*
 * Paints a list of named slots onto one cairo surface and hands the result out as RGBA bytes.
 * PackAtlas looks for an SVG for each slot, then for a PNG, and draws a coloured placeholder if
 * there is neither. Cairo keeps colours multiplied by alpha while Picture keeps them plain, so
 * DrawPng converts on the way in and PackAtlas on the way out. The first art file that can't be
 * read or drawn ends the run with its path in the error.
 */
#include "tools/bundler/Pictures.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

namespace bundler {

namespace {

// These two closers let unique_ptr release cairo objects, so the early returns below need no
// clean-up.
struct SurfaceCloser {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextCloser {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceCloser>;
using Context = std::unique_ptr<cairo_t, ContextCloser>;

bool ReadAll(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

// A colour of its own for each name, bright enough to tell placeholders apart.
void NameColour(const std::string& name, double& r, double& g, double& b) {
    // A 32-bit FNV-1a hash; the unsigned product wraps by design. The same name gives the same
    // colour in each run.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    // Splits the hash into a sector from 0 to 5 and a strength x. A remainder of 90 gives hue 1.5,
    // sector 1 and x = 0.5.
    const double hue = (h % 360) / 60.0;
    const double x = 1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0);
    double rgb[3] = {0, 0, 0};
    const int sector = static_cast<int>(hue) % 6;
    // Each row names the channel set to full, the one set to x and the one left at 0. Sector 1
    // with x = 0.5 gives (0.5, 1, 0).
    const int order[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
    rgb[order[sector][0]] = 1.0;
    rgb[order[sector][1]] = x;
    // Lifts the range from 0..1 to 0.3..0.9, so no channel is quite dark: (0.5, 1, 0) becomes
    // (0.6, 0.9, 0.3).
    r = 0.3 + 0.6 * rgb[0];
    g = 0.3 + 0.6 * rgb[1];
    b = 0.3 + 0.6 * rgb[2];
}

void DrawPlaceholder(cairo_t* cr, const SpriteSlot& slot) {
    double r, g, b;
    NameColour(slot.name, r, g, b);
    // The frame is a twelfth of the shorter side but at least one pixel: a slot of 120 by 60 gets
    // 5.
    const double frame = std::max(1.0, std::min(slot.width, slot.height) / 12.0);
    cairo_rectangle(cr, slot.x, slot.y, slot.width, slot.height);
    cairo_set_source_rgb(cr, r * 0.55, g * 0.55, b * 0.55);
    cairo_fill(cr);
    cairo_rectangle(cr, slot.x + frame, slot.y + frame, slot.width - 2 * frame, slot.height - 2 * frame);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_fill(cr);
}

bool DrawSvg(cairo_t* cr, const std::string& data, const SpriteSlot& slot, std::string& error) {
    GError* gerror = nullptr;
    // No base address: an SVG cannot pull in other files.
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(data.data()), data.size(), &gerror);
    // On failure the GError belongs to this function, so its text is copied before it is freed.
    if (handle == nullptr) {
        error = gerror != nullptr ? gerror->message : "not an SVG picture";
        if (gerror != nullptr) g_error_free(gerror);
        return false;
    }
    RsvgRectangle viewport{static_cast<double>(slot.x), static_cast<double>(slot.y), static_cast<double>(slot.width),
                           static_cast<double>(slot.height)};
    const gboolean ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    // Released before the result is looked at, so success and failure both pass through here.
    g_object_unref(handle);
    if (!ok) {
        error = gerror != nullptr ? gerror->message : "the SVG picture cannot be drawn";
        if (gerror != nullptr) g_error_free(gerror);
        return false;
    }
    return true;
}

bool DrawPng(cairo_t* cr, const std::string& data, const SpriteSlot& slot, std::string& error) {
    Picture source;
    if (!pictures::DecodePng(data, source, error)) return false;
    // Premultiplied native-endian ARGB for cairo.
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, source.width, source.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        error = "picture too large";
        return false;
    }
    // Cairo asks for a flush before its pixels are touched directly, and for mark_dirty
    // afterwards, so that it doesn't go on using older contents.
    cairo_surface_flush(surface.get());
    unsigned char* pixels = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < source.height; ++y) {
        // Rows are found by stride, as cairo may pad them beyond width * 4 bytes.
        auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        for (int x = 0; x < source.width; ++x) {
            const uint8_t* p = &source.rgba[(static_cast<size_t>(y) * source.width + x) * 4];
            const uint32_t a = p[3];
            // Multiplies each colour by alpha and packs it as cairo expects. A value of 200 at
            // alpha 128 is stored as 200 * 128 / 255 = 100.
            row[x] = (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    cairo_save(cr);
    cairo_rectangle(cr, slot.x, slot.y, slot.width, slot.height);
    cairo_clip(cr);
    // Moving comes before scaling, so the slot's position is in atlas pixels. Each axis has its
    // own factor: a 64 by 64 picture in a slot of 32 by 64 is halved in width only.
    cairo_translate(cr, slot.x, slot.y);
    cairo_scale(cr, static_cast<double>(slot.width) / source.width, static_cast<double>(slot.height) / source.height);
    cairo_set_source_surface(cr, surface.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

}  // namespace

// Fills out only after each slot has been handled, so a failure leaves it as it was. Names may
// already have been added to placeholders by then.
bool PackAtlas(const std::filesystem::path& artDir, int width, int height, const std::vector<SpriteSlot>& slots,
               Picture& out, std::vector<std::string>& placeholders, std::string& error) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error = "an atlas picture needs a size between 1 and 16384 pixels";
        return false;
    }
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot make an atlas picture of that size";
        return false;
    }
    Context cr(cairo_create(surface.get()));
    for (const auto& slot : slots) {
        // An empty slot is passed over and is not listed as a placeholder either.
        if (slot.width <= 0 || slot.height <= 0) continue;
        cairo_save(cr.get());
        cairo_rectangle(cr.get(), slot.x, slot.y, slot.width, slot.height);
        // Keeps art that reaches past its slot from painting over the neighbours; the restore
        // below lifts the clip again.
        cairo_clip(cr.get());
        const auto svg = artDir / (slot.name + ".svg");
        const auto png = artDir / (slot.name + ".png");
        std::error_code ec;
        std::string data;
        std::string why;
        bool ok = true;
        // If both files exist the SVG wins. With ec passed in, a failed lookup counts as no file
        // and doesn't throw.
        if (!artDir.empty() && std::filesystem::is_regular_file(svg, ec)) {
            ok = ReadAll(svg, data) && DrawSvg(cr.get(), data, slot, why);
            // An empty reason means that ReadAll failed before any drawing function could set one.
            if (!ok) error = svg.string() + ": " + (why.empty() ? "cannot be read" : why);
        } else if (!artDir.empty() && std::filesystem::is_regular_file(png, ec)) {
            ok = ReadAll(png, data) && DrawPng(cr.get(), data, slot, why);
            if (!ok) error = png.string() + ": " + (why.empty() ? "cannot be read" : why);
        } else {
            DrawPlaceholder(cr.get(), slot);
            placeholders.push_back(slot.name);
        }
        cairo_restore(cr.get());
        if (!ok) return false;
    }
    cairo_surface_flush(surface.get());
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    const unsigned char* pixels = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* o = &out.rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Undoes the multiplication, rounding to nearest before the division cuts off: 100 at
            // alpha 128 gives (25500 + 64) / 128 = 199, so the 200 from above loses one step.
            // Alpha 0 would divide by zero and holds no colour, so it gives 0.
            auto unpremultiply = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a)); };
            o[0] = unpremultiply((p >> 16) & 0xFF);
            o[1] = unpremultiply((p >> 8) & 0xFF);
            o[2] = unpremultiply(p & 0xFF);
            o[3] = static_cast<uint8_t>(a);
        }
    }
    return true;
}

}  // namespace bundler
