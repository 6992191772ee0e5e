// ImageFile: box downscaling, cropping and PNG writing of texel buffers
// (bottom row first).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/render/ImageFile.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using eng::Color32;
using eng::ImageFile;

namespace {

// The tests feed small texel buffers to the static functions of ImageFile and compare every
// returned texel with values worked out by hand. Buffers run row by row from the bottom, so index
// = y * width + x. The first three tests stay in memory; the ImageFileWrite ones write a PNG into
// a temporary directory and check the pixels, the files left behind and the error text. Grey makes
// an opaque texel from one level, which lets the tables hold plain numbers.
Color32 Grey(uint8_t v) { return {v, v, v, 255}; }

TEST(ImageFile, BoxDownscaleWeighsTheAreaEachTexelCovers) {
    struct Case {
        const char* what;
        int srcW, srcH;
        std::vector<uint8_t> src;  // grey levels, bottom row first
        int dstW, dstH;
        std::vector<uint8_t> want;
    };
    // For 3 to 2, the left output is (0 * 1 + 90 * 0.5) / 1.5 = 30 and the right one (90 * 0.5 +
    // 180 * 1) / 1.5 = 150. In the last case the left output averages 0, 40 from the bottom row
    // and 40, 80 from the top one, giving 40.
    const Case cases[] = {
        {"2x2 to 1x1 is the mean", 2, 2, {0, 100, 200, 100}, 1, 1, {100}},
        // 3 -> 2: each output covers 1.5 texels, the middle one split in half.
        {"3 to 2 splits the middle texel", 3, 1, {0, 90, 180}, 2, 1, {30, 150}},
        {"same size is a copy", 2, 1, {7, 250}, 2, 1, {7, 250}},
        // Rows and columns are weighed independently: 4x2 -> 2x1.
        {"both axes", 4, 2, {0, 40, 80, 120, 40, 80, 120, 160}, 2, 1, {40, 120}},
    };
    for (const Case& c : cases) {
        std::vector<Color32> src;
        for (uint8_t v : c.src) src.push_back(Grey(v));
        const auto out = ImageFile::BoxDownscale(src, c.srcW, c.srcH, c.dstW, c.dstH);
        // The loop below indexes want by the size of out, so a wrong size has to end the test
        // here.
        ASSERT_EQ(out.size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], Grey(c.want[i])) << c.what << " texel " << i;
    }
}

TEST(ImageFile, LargeUnevenDownscaleKeepsAFlatImageFlat) {
    // 1080 -> 256 is 4.21875 texels per output: the weights of every output sum to 1.
    const std::vector<Color32> flat(1080 * 1080, Color32{10, 200, 77, 255});
    const auto out = ImageFile::BoxDownscale(flat, 1080, 1080, 256, 256);
    ASSERT_EQ(out.size(), 256u * 256u);
    // ASSERT stops at the first wrong texel; EXPECT could print up to 65536 failures.
    for (const Color32& c : out) ASSERT_EQ(c, (Color32{10, 200, 77, 255}));
}

TEST(ImageFile, CropTakesRowsFromTheBottom) {
    std::vector<Color32> src;
    for (int i = 0; i < 12; ++i) src.push_back(Grey(uint8_t(i)));  // 4 x 3
    // The arguments after the source size are x, y, width and height. Column 1 of row 1 is index 1
    // * 4 + 1 = 5, and one row further up it is 9.
    const auto out = ImageFile::Crop(src, 4, 3, 1, 1, 2, 2);
    EXPECT_EQ(out, (std::vector<Color32>{Grey(5), Grey(6), Grey(9), Grey(10)}));
    // Columns 3 and 4 are asked for, but the source ends at column 3: a crop that sticks out
    // throws and is not clamped.
    EXPECT_THROW(ImageFile::Crop(src, 4, 3, 3, 0, 2, 1), std::invalid_argument);
    // Growing an axis (4 to 5) is refused, as is an empty target on the next line.
    EXPECT_THROW(ImageFile::BoxDownscale(src, 4, 3, 5, 3), std::invalid_argument);
    EXPECT_THROW(ImageFile::BoxDownscale(src, 4, 3, 0, 1), std::invalid_argument);
}

class ImageFileWrite : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the directory starts without files from the
    // other test.
    testkit::TempDir dir_{"pp-imagefile"};
};

TEST_F(ImageFileWrite, PngReadsBackTopRowFirst) {
    // 2 x 2, bottom row red/green, top row blue/white.
    const std::vector<Color32> px = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    const std::string file = (dir_ / "t.png").string();
    std::string error;
    ASSERT_TRUE(ImageFile::WritePng(file, 2, 2, px, error)) << error;

    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loader picks the surface format from the file. RGBA32 fixes the byte order in memory to
    // R, G, B, A on any endianness, which the byte reads in at() depend on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr);
    auto at = [s](int x, int row) {
        // Rows are stepped by pitch because SDL may pad them beyond width * 4 bytes.
        const auto* p = static_cast<const uint8_t*>(s->pixels) + row * s->pitch + x * 4;
        return Color32{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(at(1, 0), (Color32{255, 255, 255, 128}));
    // Row 1 of the surface is the lower one, so it must show px[0], the first texel of the buffer.
    EXPECT_EQ(at(0, 1), (Color32{255, 0, 0, 255}));
    SDL_FreeSurface(s);
    // Only the file itself is left (the temporary was renamed).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ImageFileWrite, RefusesAWrongSizeOrAnUnwritablePlaceAndKeepsTheOldFile) {
    const std::string file = (dir_ / "keep.png").string();
    std::string error;
    const std::vector<Color32> px(4, Grey(9));
    ASSERT_TRUE(ImageFile::WritePng(file, 2, 2, px, error)) << error;
    const auto before = fs::file_size(file);

    // 3 x 2 needs 6 texels and px holds 4. The message has to name both the file and the size
    // asked for.
    EXPECT_FALSE(ImageFile::WritePng(file, 3, 2, px, error));
    EXPECT_NE(error.find("keep.png"), std::string::npos) << error;
    EXPECT_NE(error.find("3 x 2"), std::string::npos) << error;
    // A refused write must leave the earlier picture in place, neither truncated nor removed.
    EXPECT_EQ(fs::file_size(file), before);

    error.clear();
    // The size is right this time; the write fails because the parent directory does not exist.
    EXPECT_FALSE(ImageFile::WritePng((dir_ / "no-such-dir" / "x.png").string(), 2, 2, px, error));
    EXPECT_NE(error.find("x.png"), std::string::npos) << error;
}

}  // namespace
