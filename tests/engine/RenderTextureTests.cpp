// Texel access of Texture2D: bottom-left origin, wrap rules on reads and
// writes, the dirty rectangle handed to the upload, and PNG loading.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "support/Files.h"
#include "support/ScopedGlobals.h"

using namespace eng;

namespace {
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
}  // namespace

TEST(RenderTexture, ClampWritesLandOnTheNearestEdgeTexel) {
    Texture2D t(4, 3);
    struct Case { int x, y, ex, ey; };
    const Case cases[] = {{-5, 1, 0, 1}, {9, 1, 3, 1}, {2, -1, 2, 0}, {2, 7, 2, 2}, {-3, -3, 0, 0}, {100, 100, 3, 2}};
    for (const Case& c : cases) {
        Texture2D tex(4, 3);
        tex.SetPixel32(c.x, c.y, kRed);
        EXPECT_EQ(tex.GetPixels32()[std::size_t(c.ey * 4 + c.ex)], kRed) << c.x << "," << c.y;
        int written = 0;
        for (const Color32& p : tex.GetPixels32()) written += p == kRed;
        EXPECT_EQ(written, 1);
        EXPECT_EQ(tex.dirtyRect(), (TexelRect{c.ex, c.ey, 1, 1}));
    }
    // Row-major from the bottom row: (0,0) is the first texel, (3,2) the last.
    t.SetPixel(0, 0, Color::blue());
    EXPECT_EQ(t.GetPixels32().front(), kBlue);
    EXPECT_EQ(t.GetPixel32(-1, -1), kBlue);  // clamped read
}

TEST(RenderTexture, RepeatWrapsReadsAndWrites) {
    Texture2D t(4, 4);
    t.wrapMode = Texture2D::Wrap::Repeat;
    t.SetPixel32(-1, 5, kRed);  // lands on (3, 1)
    EXPECT_EQ(t.GetPixel32(3, 1), kRed);
    EXPECT_EQ(t.GetPixel32(7, -3), kRed);
    // Bilinear between texel centres of a 2-texel row.
    Texture2D row(2, 1);
    row.SetPixel(0, 0, Color(0, 0, 0, 1));
    row.SetPixel(1, 0, Color(1, 1, 1, 1));
    EXPECT_NEAR(row.GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 1e-5f);
    EXPECT_NEAR(row.GetPixelBilinear(0.25f, 0.5f).r, 0.f, 1e-5f);  // at texel 0's centre
    EXPECT_NEAR(row.GetPixelBilinear(1.5f, 0.5f).r, 1.f, 1e-5f);   // clamped past the edge
}

TEST(RenderTexture, ApplyQueuesOnlyTheChangedRegion) {
    Texture2D t(64, 64);
    t.TakePendingUpload();  // a fresh texture is uploaded whole on first use
    t.SetPixel32(10, 20, kRed);
    t.SetPixel32(12, 25, kRed);
    EXPECT_TRUE(t.pendingUpload().empty()) << "nothing is queued before Apply";
    t.Apply();
    EXPECT_EQ(t.pendingUpload(), (TexelRect{10, 20, 3, 6}));
    EXPECT_TRUE(t.dirtyRect().empty());
    // A second Apply before the upload grows the same region.
    t.SetPixel32(40, 2, kRed);
    t.Apply(false);
    const Texture2D::Upload u = t.TakePendingUpload();
    EXPECT_EQ(u.rect, (TexelRect{10, 2, 31, 24}));
    EXPECT_TRUE(u.rebuildMipmaps);
    EXPECT_TRUE(t.pendingUpload().empty());
    // Without mipmaps no rebuild is ever asked for.
    Texture2D flat(8, 8, false);
    flat.Apply(true);
    EXPECT_FALSE(flat.TakePendingUpload().rebuildMipmaps);
}

TEST(RenderTexture, BadSizesAndTexelCountsAreRefused) {
    EXPECT_THROW(Texture2D(0, 4), std::invalid_argument);
    EXPECT_THROW(Texture2D(4, Texture2D::kMaxSize + 1), std::invalid_argument);
    Texture2D t(2, 2);
    LogCapture log;
    std::vector<Color32> three(3, kRed);
    t.SetPixels32(three);
    EXPECT_EQ(t.GetPixel32(0, 0), Color32{});
    EXPECT_TRUE(log.ContainsError("3 texels"));
}

TEST(RenderTexture, LoadsPngBottomRowFirstAndNamesBrokenFiles) {
    namespace fs = std::filesystem;
    const testkit::TempDir tmp("pp-tex");
    const std::filesystem::path& dir = tmp.path();
    // A 2x2 image: top row red, bottom row blue (SDL stores the top row first).
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            uint8_t* p = px + y * s->pitch + x * 4;
            const Color32 c = y == 0 ? kRed : kBlue;
            p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
        }
    ASSERT_EQ(IMG_SavePNG(s, (dir / "ok.png").c_str()), 0);
    SDL_FreeSurface(s);
    {
        std::FILE* f = std::fopen((dir / "broken.png").c_str(), "wb");
        std::fputs("not a png", f);
        std::fclose(f);
    }

    const testkit::ScopedAssetRoots roots(dir.string(), Assets::bakedRoot());
    std::string err;
    auto tex = Assets::Load<Texture2D>("ok.png", err);
    ASSERT_TRUE(tex) << err;
    EXPECT_EQ(tex->GetPixel32(0, 0), kBlue);
    EXPECT_EQ(tex->GetPixel32(1, 1), kRed);
    EXPECT_FALSE(tex->pendingUpload().empty());

    for (const char* bad : {"broken.png", "missing.png"}) {
        err.clear();
        EXPECT_FALSE(Assets::Load<Texture2D>(bad, err));
        EXPECT_NE(err.find(bad), std::string::npos) << err;
    }
}
