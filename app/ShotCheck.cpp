// delvmar_shotcheck FILE CHECK...: checks a screenshot for the app's end-to-end tests.
//   --not-flat                       more than one colour on the screen
//   --colour X Y RRGGBB TOLERANCE    the pixel at (X, Y), from the top left, is near that colour
//   --ink X0 Y0 X1 Y1 RRGGBB MIN     at least MIN pixels of the box differ from that background
//   --print X Y                      prints the pixel (for choosing checks)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/pictures/Png.h"

namespace {

struct Rgb {
    int r, g, b;
};

// Parses as base 16 and splits off the bytes, so 1C1410 gives 28, 20, 16. Text that does not start
// with a hex number reads as 0, which is black.
Rgb Hex(const char* text) {
    const unsigned long v = std::strtoul(text, nullptr, 16);
    return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

// Does no bounds check, so callers must establish that the pixel lies in the picture first.
Rgb At(const pictures::Picture& p, int x, int y) {
    const uint8_t* c = p.At(x, y);
    return {c[0], c[1], c[2]};
}

// Sums the three channel differences, from 0 to 765: 102030 against 112233 is 1 + 2 + 3 = 6.
int Distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

}  // namespace

// Exits with 0 when the checks hold, 1 when one fails or the picture does not decode, and 2 for
// bad arguments. A failed check does not stop the later ones.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: delvmar_shotcheck FILE [--not-flat] [--colour X Y RRGGBB TOL] [--ink ...]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    pictures::Picture shot;
    std::string error;
    if (!pictures::DecodePng(data.str(), shot, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < shot.width && y < shot.height; };
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string check = argv[i];
        if (check == "--not-flat") {
            bool flat = true;
            // Compares with the top left pixel; both loops stop at the first difference.
            for (int y = 0; y < shot.height && flat; ++y)
                for (int x = 0; x < shot.width && flat; ++x) flat = Distance(At(shot, x, y), At(shot, 0, 0)) == 0;
            if (flat) {
                std::fprintf(stderr, "the screen is one flat colour\n");
                ++failures;
            }
        } else if (check == "--colour" && i + 4 < argc) {
            const int x = std::atoi(argv[i + 1]), y = std::atoi(argv[i + 2]);
            const Rgb want = Hex(argv[i + 3]);
            const int tolerance = std::atoi(argv[i + 4]);
            // Skips the operands, leaving i on the last one, so argv[i - 1] below is the wanted
            // colour's text.
            i += 4;
            // A pixel outside the picture fails the check, and testing that first keeps At from
            // reading out of range.
            if (!inside(x, y) || Distance(At(shot, x, y), want) > tolerance) {
                const Rgb got = inside(x, y) ? At(shot, x, y) : Rgb{-1, -1, -1};
                std::fprintf(stderr, "pixel (%d, %d) is %02X%02X%02X, not near %s\n", x, y, got.r, got.g, got.b, argv[i - 1]);
                ++failures;
            }
        } else if (check == "--ink" && i + 6 < argc) {
            const int x0 = std::atoi(argv[i + 1]), y0 = std::atoi(argv[i + 2]);
            const int x1 = std::atoi(argv[i + 3]), y1 = std::atoi(argv[i + 4]);
            const Rgb background = Hex(argv[i + 5]);
            const int minimum = std::atoi(argv[i + 6]);
            i += 6;
            int ink = 0;
            // The right and bottom edges are excluded: 0 0 10 10 covers 100 pixels. Parts outside
            // the picture add no ink. A difference of exactly 48, such as 16 in each channel,
            // still counts as background.
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (inside(x, y) && Distance(At(shot, x, y), background) > 48) ++ink;
            if (ink < minimum) {
                std::fprintf(stderr, "box (%d, %d)-(%d, %d) has %d inked pixels, fewer than %d\n", x0, y0, x1, y1, ink, minimum);
                ++failures;
            }
        } else if (check == "--print" && i + 2 < argc) {
            const int x = std::atoi(argv[i + 1]), y = std::atoi(argv[i + 2]);
            i += 2;
            // A point outside prints nothing and is not counted as a failure.
            if (inside(x, y)) {
                const Rgb c = At(shot, x, y);
                std::printf("(%d, %d) %02X%02X%02X\n", x, y, c.r, c.g, c.b);
            }
        } else {
            // A known check with too few operands also lands here, and ends the run at once.
            std::fprintf(stderr, "unknown or incomplete check %s\n", check.c_str());
            return 2;
        }
    }
    if (failures == 0) std::printf("%s: every check holds\n", argv[1]);
    return failures == 0 ? 0 : 1;
}
