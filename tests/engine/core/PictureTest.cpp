#include <gtest/gtest.h>

#include <string>

#include "engine/core/Picture.h"
#include "support/TestPictures.h"

using namespace engine;

namespace {

TEST(Picture, HostileOrBrokenDataIsRefusedWithAReason) {
    Picture p;
    std::string error;
    EXPECT_FALSE(DecodePicture({}, p, &error));
    EXPECT_EQ(error, "no picture data");

    std::string text = "GIF89a is not one of ours";
    EXPECT_FALSE(DecodePicture({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, p, &error));
    EXPECT_EQ(error.rfind("not a PNG or JPEG picture", 0), 0u) << error;

    // A small file whose header claims 5000 x 5000 pixels is refused before anything is allocated.
    std::string png = testsupport::CheckerPng(4, 3);
    const unsigned char side[4] = {0, 0, 0x13, 0x88};  // 5000, big-endian, in the IHDR chunk
    png.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    png.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    EXPECT_FALSE(DecodePicture({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, p, &error));
    EXPECT_EQ(error, "picture of 5000x5000 pixels is too large");
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(p.GetPixel(0, 0), Color32());
}

}  // namespace
