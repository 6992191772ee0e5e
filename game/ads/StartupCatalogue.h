// Builds the level catalogue at start from the served level list (none is
// served yet: the stored or built-in list).
#pragma once

#include "engine/core/Component.h"

namespace pp {

class MenuManager;

class StartupCatalogue : public eng::MonoBehaviour {
    ENG_CLASS(StartupCatalogue, eng::MonoBehaviour)
public:
    eng::Ref<MenuManager> menuManager;
    void Awake() override;
};

}  // namespace pp
