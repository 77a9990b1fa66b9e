// Atlas pictures for the bundle builder: sprites drawn from SVG (or PNG) files into one picture
// per sheet, written as PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pictures/Png.h"

namespace bundler {

using pictures::Picture;

struct SpriteSlot {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // in the atlas picture, from its top-left corner
};

// Draws every slot from "<artDir>/<name>.svg" (or ".png") into a picture of the given size;
// a slot without a file gets a placeholder and its name in `placeholders`. False with `error`
// naming the file when one cannot be read or does not parse.
bool PackAtlas(const std::filesystem::path& artDir, int width, int height, const std::vector<SpriteSlot>& slots,
               Picture& out, std::vector<std::string>& placeholders, std::string& error);

}  // namespace bundler
