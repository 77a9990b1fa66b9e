// The run-time PNG reader of atlas pictures. The first byte chooses: the bytes as they come; or
// the bytes with every chunk's checksum made right (so the fuzzer reaches the image data). A
// picture read has the size its header says and its pixels, and is written and read again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/pictures/Png.h"

namespace {

uint32_t Crc(const std::string& bytes, size_t from, size_t count) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < from + count; ++i) c = table[(c ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t Word(const std::string& bytes, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Walks the chunks after the signature and writes each one's checksum over its type and data.
void MendChecksums(std::string& bytes) {
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = Word(bytes, at);
        if (length > bytes.size() - at - 12) break;
        const uint32_t crc = Crc(bytes, at + 4, length + 4);
        const size_t end = at + 8 + length;
        for (int i = 0; i < 4; ++i) bytes[end + i] = static_cast<char>(crc >> (24 - 8 * i));
        at = end + 4;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 1) MendChecksums(bytes);
    int width = 0, height = 0;
    const bool sized = pictures::PngSize(bytes, width, height);
    pictures::Picture picture;
    std::string error;
    if (!pictures::DecodePng(bytes, picture, error)) {
        if (error.empty() || !picture.rgba.empty()) std::abort();
        return 0;
    }
    if (!sized || picture.width != width || picture.height != height ||
        picture.rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        std::abort();
    std::string encoded;
    pictures::Picture again;
    if (!pictures::EncodePng(picture, encoded, error) || !pictures::DecodePng(encoded, again, error) ||
        again.rgba != picture.rgba)
        std::abort();
    return 0;
}
