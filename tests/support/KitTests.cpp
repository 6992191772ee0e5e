// The test kit itself: what the other tests count on it for.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/input/TouchScript.h"
#include "engine/render/Sprite.h"
#include "support/Files.h"
#include "support/ScopedGlobals.h"
#include "support/ScriptSteps.h"
#include "support/ToneClip.h"
#include "support/WorldFixture.h"

namespace fs = std::filesystem;

namespace {

// Two folders with the same prefix must differ, and a folder must go with a nested file still in
// it. The write also relies on WriteFile making "sub".
TEST(TestKit, TempDirsAreDistinctAndGoWithWhatTheyHold) {
    fs::path kept;
    {
        const testkit::TempDir a("pp-kit"), b("pp-kit");
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(fs::is_directory(a.path()));
        ASSERT_TRUE(testkit::WriteFile(a / "sub" / "f.txt", "bytes\n"));
        EXPECT_EQ(testkit::ReadFile(a / "sub" / "f.txt"), "bytes\n");
        testkit::TempDir moved = testkit::TempDir("pp-kit");
        // The path is copied out because `a` and its folder are gone after the block.
        kept = a.path();
    }
    EXPECT_FALSE(fs::exists(kept));
    // Reading a missing file gives an empty string, not an exception.
    EXPECT_EQ(testkit::ReadFile(kept / "sub" / "f.txt"), "");
}

TEST(TestKit, SecondsRoundToWholeFramesAsTheRunnerDoes) {
    struct Case { double seconds; int frames; };
    // At 60 frames a second, 0.11 s is 6.6 frames and must give 7, while 0.1 s gives 6. A negative
    // time gives 0.
    for (const Case c : {Case{0, 0}, Case{-1, 0}, Case{0.1, 6}, Case{0.5, 30}, Case{0.11, 7}, Case{2, 120}}) {
        EXPECT_EQ(testkit::FramesFor(c.seconds), c.frames) << c.seconds;
    }
    eng::World w;
    testkit::StepSeconds(w, 0.5);
    EXPECT_EQ(w.clock().frameCount, 30);
}

TEST(TestKit, WorldTestPutsBackTheWorldCurrentBefore) {
    eng::World outer;
    // TestBody is pure virtual in gtest, so it needs a body before a fixture can be made by hand.
    // gtest does not run this one: only its construction and destruction are under test.
    struct Probe : testkit::WorldTest {
        void TestBody() override {}
        eng::World& mine() { return world; }
    };
    // Declared outside the block so that it outlives the fixture, which must restore `outer` even
    // though another world is current when it goes.
    std::unique_ptr<eng::World> stray;
    {
        Probe p;
        EXPECT_EQ(eng::World::currentOrNull(), &p.mine());
        stray = std::make_unique<eng::World>();  // current from its birth, and left so by the test
    }
    EXPECT_EQ(eng::World::currentOrNull(), &outer);
    // Destroying a world that is no longer current must leave the current one alone.
    stray.reset();
    EXPECT_EQ(eng::World::currentOrNull(), &outer);
}

// Passes steps from each builder, in both object and point forms, through the real parser, so a
// key the parser rejects fails here. Nine steps go in and nine must come out.
TEST(TestKit, ScriptStepsAreValidScriptSteps) {
    using namespace testkit::steps;
    const json script = Script({Tap("Menu/Play"), Tap(eng::Vec2{1, 2}), TapScreen({100, 200}), Hold("A", 0.5),
                                Hold(eng::Vec2{0, 0}, 0.1), Drag(eng::Vec2{0, 0}, eng::Vec2{1, -2}, 0.2),
                                Drag("A", "B", 0.3), Wait(0.25), WaitFor("Menu/Play", 2)});
    auto parsed = Parse(script);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->stepCount(), 9u);
}

TEST(TestKit, ToneClipsLastAsLongAsAsked) {
    auto clip = testkit::ToneClip(0.5, "tone");
    ASSERT_TRUE(clip);
    // The length may be off by up to a millisecond.
    EXPECT_NEAR(clip->length(), 0.5f, 1e-3f);
    EXPECT_EQ(clip->assetName, "tone");
    const auto s = testkit::ToneSamples(100, 0.5f, 0.07);
    ASSERT_EQ(s.size(), 100u);
    // The second argument is the amplitude, so no sample may go beyond 0.5 on either side of zero.
    for (float v : s) EXPECT_LE(std::abs(v), 0.5f);
}

TEST(TestKit, GuardsPutTheGlobalsBack) {
    const auto resolverBefore = eng::Sprite::namedResolver();
    const auto mappingBefore = eng::TouchScript::worldToScreen();
    const eng::Vec3 p{1, 2, 0};
    // std::function objects cannot be compared with each other, so the result for one point is
    // kept to tell later whether the old mapping is back.
    const eng::Vec2 screenBefore = eng::TouchScript::WorldToScreen(p);
    const std::string rootBefore = eng::Assets::root();
    {
        // The null resolver counts as a replacement: this calls the one-argument constructor,
        // which saves the old resolver before setting the empty one.
        testkit::ScopedSpriteResolver r(nullptr);
        testkit::ScopedWorldToScreen m([](eng::Vec3) { return eng::Vec2{7, 7}; });
        testkit::ScopedAssetRoots a("/nowhere", "");
        EXPECT_FALSE(eng::Sprite::namedResolver());
        EXPECT_EQ(eng::TouchScript::WorldToScreen(p), (eng::Vec2{7, 7}));
        EXPECT_EQ(eng::Assets::root(), "/nowhere");
    }
    // This shows only that a resolver is set or unset as before, not that it is the same one.
    EXPECT_EQ(bool(eng::Sprite::namedResolver()), bool(resolverBefore));
    EXPECT_EQ(bool(eng::TouchScript::worldToScreen()), bool(mappingBefore));
    EXPECT_EQ(eng::TouchScript::WorldToScreen(p), screenBefore);
    EXPECT_EQ(eng::Assets::root(), rootBefore);
}

}  // namespace
