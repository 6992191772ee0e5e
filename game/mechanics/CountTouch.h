// The tap counter: each tap adds one up to 99, then a tenth up to 100; 100 wins.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Image.h"

namespace pp {

class CountTouch : public eng::MonoBehaviour {
    ENG_CLASS(CountTouch, eng::MonoBehaviour)
public:
    eng::Ref<eng::GameObject> uiObject;
    eng::Ref<eng::TextLabel> tmpCount;
    eng::Ref<eng::Image> barFill;
    int count = 100;
    bool isCompleted = false;

    float value() const;

    void Start() override;
    void Update() override;

private:
    int touchCount_ = 0;
    int decimal_ = 0;
    bool isCheck_ = false;
    bool inert_ = false;
};

}  // namespace pp
