// A frame read back from GL (RGBA, rows from the bottom) becomes the picture scripts compare and
// screenshots write (RGB, rows from the top).
#include <gtest/gtest.h>

#include <vector>

#include "window/WindowFrontEnd.h"

namespace corvel::window {
namespace {

TEST(PictureOfGlRows, RowsTurnTopDownAndAlphaGoes) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<unsigned char> rgba;  // as GL reads it: the bottom row first
        std::vector<unsigned char> rgb;   // the picture: the top row first; empty: none
    };
    const Case cases[] = {
        {"two rows of two",
         2,
         2,
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 0, 10, 11, 12, 0},
         {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
        {"one row of three (no padding)",
         3,
         1,
         {1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9},
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"three rows of one",
         1,
         3,
         {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3},
         {3, 3, 3, 2, 2, 2, 1, 1, 1}},
        {"fewer bytes than the size needs", 2, 2, {1, 2, 3, 4}, {}},
        {"no pixels", 0, 5, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = pictureOfGlRows(c.width, c.height, c.rgba);
        EXPECT_EQ(p.rgb, c.rgb);
        EXPECT_EQ(p.width, c.rgb.empty() ? 0 : c.width);
        EXPECT_EQ(p.height, c.rgb.empty() ? 0 : c.height);
    }
}

}  // namespace
}  // namespace corvel::window
