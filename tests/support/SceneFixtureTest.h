// Base of the scene tests: a fresh world (the kit's world test), the assets root pointed at
// tests/fixtures/scenes, an empty call log, and the template cache cleared after.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Asset.h"
#include "engine/core/World.h"
#include "engine/scene/TemplateCache.h"
#include "support/SceneTestTypes.h"
#include "support/WorldFixture.h"

namespace scenetest {

class SceneFixtureTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        oldRoot_ = eng::Assets::root();
        eng::Assets::setRoot(PP_TEST_FIXTURES "/scenes");
        CallLog().clear();
    }
    void TearDown() override {
        eng::Assets::setRoot(oldRoot_);
        eng::TemplateCache::Clear();
    }

private:
    std::string oldRoot_;
};

}  // namespace scenetest
