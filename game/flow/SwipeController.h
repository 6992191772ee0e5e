// The level menu's page strip: a horizontal swipe past 1/15 of the screen
// width turns the page; the marker dot glides to the page's dot.
#pragma once

#include <vector>

#include "engine/anim/Ease.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace pp {

class SwipeController : public eng::MonoBehaviour, public eng::IEndDragHandler {
    ENG_CLASS(SwipeController, eng::MonoBehaviour)
public:
    int maxPage = 1;
    eng::Vec3 pageStep;
    eng::Ref<eng::RectTransform> levelPagesRect;
    float tweenTime = 0.35f;
    eng::Ease tweenType = eng::Ease::OutCubic;
    std::vector<eng::Ref<eng::Image>> barImages;
    eng::Ref<eng::RectTransform> barOpen;

    void Next();
    void Previous();
    void MovePage();
    void OnEndDrag(eng::PointerEventData& e) override;

    int currentPage() const { return currentPage_; }

    void Awake() override;
    void Update() override;

private:
    void UpdateBar();
    void MoveBarOpen();

    eng::Vec3 targetPos_;
    int currentPage_ = 1;
    float dragThreshould_ = 0;
    eng::Vec3 targetOpen_;
    eng::Vec3 lastTargetOpen_;
    eng::Tween pageTween_;  // the strip's running page move
};

}  // namespace pp
