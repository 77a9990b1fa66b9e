/*
 * Converts between RGBA pictures and PNG bytes held in a string, using libpng's simplified API.
 * Decoding runs the header check first, so an oversized picture is refused before libpng sees the
 * data or the pixel buffer is allocated.
 */
#include "platform/pictures/Png.h"

#include <png.h>

#include <cstring>

namespace pictures {

bool EncodePng(const Picture& picture, std::string& out, std::string& error) {
    // libpng gets only a pointer to the pixels, so their count must match the sides: 2 by 3 needs
    // 24 bytes. The cast makes the product a size_t, where int could overflow.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4) {
        error = "the picture has no pixels";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng writes nothing and only reports the bytes needed; the second call
    // then fills a buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgba.data(), 0, nullptr)) {
        error = image.message;
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.rgba.data(), 0, nullptr)) {
        error = image.message;
        return false;
    }
    out.resize(size);
    return true;
}

bool PngSize(const std::string& data, int& width, int& height) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The signature takes 8 bytes and the chunk length 4, so "IHDR" sits at 12, the width at 16
    // and the height at 20, ending at byte 24.
    if (data.size() < 24 || std::memcmp(data.data(), kSignature, 8) != 0 || data.compare(12, 4, "IHDR") != 0)
        return false;
    auto word = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
        // PNG numbers are big-endian: the bytes 0, 0, 1, 0 give 256.
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
    };
    const uint32_t w = word(16), h = word(20);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool DecodePng(const std::string& data, Picture& out, std::string& error) {
    int w = 0, h = 0;
    if (!PngSize(data, w, h)) {
        error = "not a PNG picture of 1 to 16384 pixels per side";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        error = std::string("not a readable PNG picture (") + image.message + ")";
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which depends on it; libpng converts whatever the file
    // holds to this format.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        error = std::string("damaged PNG picture (") + image.message + ")";
        png_image_free(&image);
        // Rows may already have been written, so the picture is emptied rather than left half
        // decoded.
        out = Picture{};
        return false;
    }
    return true;
}

}  // namespace pictures
