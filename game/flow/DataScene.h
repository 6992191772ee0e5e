// One screen of the start scene: its world root and its canvas, shown and
// hidden together.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace pp {

struct DataScene {
    ENG_RECORD(DataScene)
    std::string name;
    eng::Ref<eng::GameObject> scene;
    eng::Ref<eng::GameObject> canvas;

    void LoadScene() const;   // both active (null parts skipped)
    void CloseScene() const;  // both inactive
};

}  // namespace pp
