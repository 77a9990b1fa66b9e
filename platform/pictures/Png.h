#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

// A picture in straight (not premultiplied) RGBA, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The largest side a picture may have; larger ones are refused before any pixel is read.
constexpr int kMaxSide = 16384;

bool EncodePng(const Picture& picture, std::string& out, std::string& error);
// Refuses, with a reason, data that is not a whole PNG picture of at most kMaxSide per side.
bool DecodePng(const std::string& data, Picture& out, std::string& error);
// Reads only the header: the size of a PNG picture, false when the data does not start as one.
bool PngSize(const std::string& data, int& width, int& height);

}  // namespace pictures
