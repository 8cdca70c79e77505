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

    // A JPEG whose Huffman table claims more than 256 codes (found by the picture fuzz target: the
    // decoder wrote past its table).
    const std::uint8_t overfull[] = {0xff, 0xd8, 0xff, 0xff, 0xc4, 0xc4, 0xc4, 0x01, 0x00, 0x60, 0xd0, 0x00,
                                     0x09, 0x44, 0xc0, 0x00, 0x9d, 0x43, 0x25, 0x25, 0x46, 0x49, 0x23, 0x00,
                                     0xff, 0xbc, 0x00, 0x25, 0x25, 0x43, 0x43, 0x25, 0x42, 0x25, 0x46, 0x69};
    // The same behind fill bytes before its start marker.
    const std::uint8_t filled[] = {0xff, 0xff, 0xff, 0xd8, 0xff, 0xc4, 0xff, 0xc4, 0x01, 0x23, 0x00, 0xff,
                                   0xc4, 0x01, 0x01, 0x23, 0x00, 0xff, 0x44, 0xc0, 0x00, 0x9d, 0x43, 0x25,
                                   0x25, 0x46, 0x49, 0x23, 0x04, 0x3c, 0x23, 0x42, 0x42, 0x25, 0x46, 0x69};
    // And one whose table's counts run past the end its segment's length gives.
    const std::uint8_t longer[] = {0xff, 0xd8, 0xff, 0xff, 0xc4, 0x00, 0x10, 0x00, 0x00, 0x00, 0x05, 0x05, 0x05,
                                   0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0xff, 0xff, 0x26, 0x39,
                                   0x33, 0x34, 0x30, 0x26, 0x8d, 0x05, 0x05, 0x05, 0x05, 0x05, 0x21};
    for (std::span<const std::uint8_t> bytes : {std::span<const std::uint8_t>(overfull), std::span<const std::uint8_t>(filled),
                                                std::span<const std::uint8_t>(longer)}) {
        EXPECT_FALSE(DecodePicture(bytes, p, &error));
        EXPECT_EQ(error, "picture cannot be decoded (a Huffman table holds more than 256 codes)");
    }
}

}  // namespace
