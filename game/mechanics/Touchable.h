// A tap target of a tap level: marked done when touched; shows its done look
// (a completed page or a completed sprite).
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"

namespace pp {

class Touchable : public eng::MonoBehaviour {
    ENG_CLASS(Touchable, eng::MonoBehaviour)
public:
    eng::Ref<eng::GameObject> playingPage;
    eng::Ref<eng::GameObject> completedPage;
    std::shared_ptr<eng::Sprite> completedSprite;
    bool isCompleted = false;

    void ActiveCompletedPage();
    void ActiveCompletedSprite();
    void Update() override;
};

}  // namespace pp
