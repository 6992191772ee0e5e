// The tap counter: each tap adds one up to 99, then a tenth up to 100; 100 wins.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Image.h"
#include "game/levels/LevelController.h"

namespace pp {

class CountTouch : public LevelController {
    ENG_CLASS(CountTouch, LevelController)
public:
    eng::Ref<eng::GameObject> uiObject;
    eng::Ref<eng::TextLabel> tmpCount;
    eng::Ref<eng::Image> barFill;
    int count = 100;

    float value() const;

    void Start() override;
    void Update() override;

protected:
    // The counter has no pause gate: taps on the pause screen count, and the
    // one that reaches 100 wins there and then.
    bool FinishesWhilePaused() const override { return true; }

private:
    int touchCount_ = 0;
    int decimal_ = 0;
    bool isCheck_ = false;
    bool inert_ = false;
};

}  // namespace pp
