// rutmark_image_diff A.png B.png [--tolerance N] [--max-share PERCENT]
//
// Compares two pictures of the same size channel by channel (red, green, blue) and prints one line:
//   max 3, 0.0125% of 921600 pixels differ by more than 2
// A pixel differs when one of its channels is more than the tolerance apart (default 2: what rounding
// in a different order of the same arithmetic gives). Exit status 0 when no more than max-share percent
// of the pixels differ (default 0), 1 when more do, 2 when a picture cannot be read or the sizes differ.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

using Pixels = std::unique_ptr<stbi_uc, void (*)(void*)>;

Pixels Load(const char* file, int& w, int& h) {
    int channels = 0;
    return Pixels(stbi_load(file, &w, &h, &channels, 3), stbi_image_free);
}

int Usage(const char* why) {
    std::fprintf(stderr, "rutmark_image_diff: %s\nusage: rutmark_image_diff A.png B.png [--tolerance N] [--max-share PERCENT]\n",
                 why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* files[2] = {nullptr, nullptr};
    int nfiles = 0;
    int tolerance = 2;
    double maxShare = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--tolerance" && i + 1 < argc) {
            tolerance = std::atoi(argv[++i]);
        } else if (a == "--max-share" && i + 1 < argc) {
            maxShare = std::atof(argv[++i]);
        } else if (a.rfind("--", 0) == 0 || nfiles == 2) {
            return Usage(("unexpected argument '" + a + "'").c_str());
        } else {
            files[nfiles++] = argv[i];
        }
    }
    if (nfiles != 2) return Usage("needs two pictures");

    int w[2], h[2];
    Pixels a = Load(files[0], w[0], h[0]);
    if (!a) return Usage((std::string("cannot read ") + files[0] + " (" + stbi_failure_reason() + ")").c_str());
    Pixels b = Load(files[1], w[1], h[1]);
    if (!b) return Usage((std::string("cannot read ") + files[1] + " (" + stbi_failure_reason() + ")").c_str());
    if (w[0] != w[1] || h[0] != h[1]) {
        std::fprintf(stderr, "rutmark_image_diff: sizes differ: %dx%d and %dx%d\n", w[0], h[0], w[1], h[1]);
        return 2;
    }

    long count = long(w[0]) * long(h[0]), differing = 0;
    int largest = 0;
    const stbi_uc *pa = a.get(), *pb = b.get();
    for (long p = 0; p < count; ++p) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int d = std::abs(int(pa[p * 3 + c]) - int(pb[p * 3 + c]));
            if (d > worst) worst = d;
        }
        if (worst > largest) largest = worst;
        if (worst > tolerance) ++differing;
    }
    double share = count ? 100.0 * double(differing) / double(count) : 0;
    std::printf("max %d, %.4f%% of %ld pixels differ by more than %d\n", largest, share, count, tolerance);
    return share > maxShare ? 1 : 0;
}
