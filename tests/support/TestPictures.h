#pragma once
// Small pictures made in memory for tests, encoded as PNG or JPEG file bytes.
#include <string>

namespace testsupport {

// A checker of red opaque and half-transparent white squares, red at the top left.
std::string CheckerPng(int width, int height);
// One colour all over.
std::string FlatJpeg(int width, int height, int r, int g, int b);

}  // namespace testsupport
