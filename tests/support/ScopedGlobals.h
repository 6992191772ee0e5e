// Guards for the process-wide settings some tests replace: each takes the
// value in force when it is made and puts it back when it goes, however the
// test ends (an ASSERT that returns early included). A test that replaces
// one of these settings holds its guard for the whole test.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Asset.h"
#include "engine/input/TouchScript.h"
#include "engine/render/Sprite.h"

namespace testkit {

// The sprite loader's resolver of atlas names (installed when the program
// starts; the scene tests need it).
class ScopedSpriteResolver {
public:
    ScopedSpriteResolver() : saved_(eng::Sprite::namedResolver()) {}
    explicit ScopedSpriteResolver(eng::Sprite::NamedResolver replacement) : ScopedSpriteResolver() {
        eng::Sprite::SetNamedResolver(std::move(replacement));
    }
    ~ScopedSpriteResolver() {
        eng::Sprite::SetNamedResolver(saved_);
        // Sprites the replacement resolved must not outlive it in the cache.
        eng::Assets::ClearCache();
    }
    ScopedSpriteResolver(const ScopedSpriteResolver&) = delete;
    ScopedSpriteResolver& operator=(const ScopedSpriteResolver&) = delete;

private:
    eng::Sprite::NamedResolver saved_;
};

// The touch scripts' world-to-screen mapping (the main camera's, installed
// when the program starts).
class ScopedWorldToScreen {
public:
    ScopedWorldToScreen() : saved_(eng::TouchScript::worldToScreen()) {}
    explicit ScopedWorldToScreen(std::function<eng::Vec2(eng::Vec3)> replacement) : ScopedWorldToScreen() {
        eng::TouchScript::SetWorldToScreen(std::move(replacement));
    }
    ~ScopedWorldToScreen() { eng::TouchScript::SetWorldToScreen(saved_); }
    ScopedWorldToScreen(const ScopedWorldToScreen&) = delete;
    ScopedWorldToScreen& operator=(const ScopedWorldToScreen&) = delete;

private:
    std::function<eng::Vec2(eng::Vec3)> saved_;
};

// The assets root and the baked-assets root; the asset cache is cleared
// when they change back, so nothing loaded from the test's root stays.
class ScopedAssetRoots {
public:
    ScopedAssetRoots() : root_(eng::Assets::root()), baked_(eng::Assets::bakedRoot()) {}
    ScopedAssetRoots(const std::string& root, const std::string& baked) : ScopedAssetRoots() {
        eng::Assets::setRoot(root);
        eng::Assets::setBakedRoot(baked);
    }
    ~ScopedAssetRoots() {
        eng::Assets::setRoot(root_);
        eng::Assets::setBakedRoot(baked_);
        eng::Assets::ClearCache();
    }
    ScopedAssetRoots(const ScopedAssetRoots&) = delete;
    ScopedAssetRoots& operator=(const ScopedAssetRoots&) = delete;

    // The roots in force before the guard (the project's, in most tests).
    const std::string& savedRoot() const { return root_; }
    const std::string& savedBakedRoot() const { return baked_; }

private:
    std::string root_, baked_;
};

}  // namespace testkit
