/*
 * Turns the pages of a strip and moves a marker to the current page's dot. A finished drag, or a
 * call to Next or Previous, changes currentPage_ and targetPos_ together; MovePage then tweens the
 * strip there and picks the new dot. The marker moves separately: UpdateBar only sets targetOpen_,
 * and Update glides towards it frame by frame. Awake must run first, since it records the strip
 * position that the page steps add up from.
 */
#include "game/flow/SwipeController.h"

#include <cmath>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/ads/AdsManager.h"
#include "game/flow/ScreenCalls.h"

namespace pp {

namespace {

// Null when the component's transform is not a rect transform; callers then keep the marker's
// earlier target.
eng::RectTransform* RectOf(const eng::Component& c) { return dynamic_cast<eng::RectTransform*>(&c.transform()); }

eng::Vec3 Flat(eng::Vec2 v) { return {v.x, v.y, 0}; }


// Width of one page: the spacing of the strip's first two pages, or the
// first page's own width when there is only one.
bool PageWidth(const eng::RectTransform& strip, float& width) {
    const auto& pages = strip.children();
    if (pages.size() >= 2) {
        // Anchored positions: local positions of rect transforms are laid out only once they wake.
        const auto* a = dynamic_cast<const eng::RectTransform*>(pages[0]);
        const auto* b = dynamic_cast<const eng::RectTransform*>(pages[1]);
        width = a && b ? b->anchoredPosition().x - a->anchoredPosition().x
                       : pages[1]->localPosition().x - pages[0]->localPosition().x;
        return true;
    }
    if (pages.size() == 1) {
        if (auto* rt = dynamic_cast<const eng::RectTransform*>(pages[0])) {
            width = rt->rect().width;
            if (width <= 0) width = rt->sizeDelta().x;  // not laid out yet (the validator's objects sleep)
            return true;
        }
    }
    return false;
}

}  // namespace

ENG_REFLECT(SwipeController) {
    r.field("maxPage", &SwipeController::maxPage).min(1);
    r.field("pageStep", &SwipeController::pageStep);
    r.field("levelPagesRect", &SwipeController::levelPagesRect).required();  // the page strip
    r.field("tweenTime", &SwipeController::tweenTime);
    r.field("tweenType", &SwipeController::tweenType);
    r.field("barImages", &SwipeController::barImages);
    r.field("barOpen", &SwipeController::barOpen).required();  // the page marker
    r.readonly("_currentPage", &SwipeController::currentPage);
    r.method("Next", &SwipeController::Next);
    r.method("Previous", &SwipeController::Previous);
    r.method("MovePage", &SwipeController::MovePage);
    r.validator([](const SwipeController& s, const auto& report) {
        // Paging stops at maxPage while the dots are indexed by page, so a mismatch would leave a
        // page without a dot or a dot that is never reached.
        if (s.maxPage != static_cast<int>(s.barImages.size()))
            report("maxPage", "must equal the number of page dots in barImages (" + std::to_string(s.barImages.size()) + ")");
        const eng::Transform* dotsParent = nullptr;
        for (std::size_t i = 0; i < s.barImages.size(); ++i) {
            const std::string at = "barImages[" + std::to_string(i) + "]";
            if (!s.barImages[i]) {
                report(at, "is not set");
                continue;
            }
            const eng::Transform* parent = s.barImages[i]->transform().parent();
            // The first dot that is set supplies the parent the later ones are compared with.
            if (!dotsParent) dotsParent = parent;
            else if (parent != dotsParent) report(at, "every page dot must share one parent");
        }
        if (s.barOpen && dotsParent && s.barOpen->parent() != dotsParent)
            report("barOpen", "the page marker must share the page dots' parent (it moves in their anchored space)");
        if (!s.levelPagesRect) return;
        float width = 0;
        // Going one page on shifts the strip left by one width, hence the minus: with pages at x 0
        // and 1080 the width is 1080, and pageStep.x must lie within 0.5 of -1080.
        if (!PageWidth(*s.levelPagesRect, width)) report("levelPagesRect", "the page strip has no pages");
        else if (std::fabs(s.pageStep.x + width) > 0.5f)
            report("pageStep", "x must be minus the page width (" + std::to_string(-width) + "), found " +
                                   std::to_string(s.pageStep.x));
    });
}

void SwipeController::Awake() {
    currentPage_ = 1;
    if (levelPagesRect) targetPos_ = levelPagesRect->localPosition();
    // In pixels: a screen 1080 wide gives 72, and a drag of exactly 72 still counts as too short.
    dragThreshould_ = static_cast<float>(eng::Screen::width()) / 15.f;
    if (!barImages.empty() && barImages[0])
        if (auto* rt = RectOf(*barImages[0])) targetOpen_ = Flat(rt->anchoredPosition());
    // Equal targets mean no glide is due, so the marker stays where the scene put it until the
    // page changes.
    lastTargetOpen_ = targetOpen_;
}

void SwipeController::OnEndDrag(eng::PointerEventData& e) {
    const float dx = e.position.x - e.pressPosition.x;
    if (std::fabs(dx) > dragThreshould_) {
        if (dx > 0) Previous();  // finger moved right: the page before
        else Next();
    } else {
        MovePage();  // too short: back to the current page
    }
}

// On the last page nothing moves and no ad is requested. The step is added to targetPos_, not to
// the strip's current position, so a second call during a running tween still lands on a whole
// page: from 0 with a step of -1080, two calls give -2160.
void SwipeController::Next() {
    if (currentPage_ >= maxPage) return;
    ++currentPage_;
    targetPos_ += pageStep;
    MovePage();
    screens::RequestInterstitial(AdsManager::PositionAds::uimenu_next);
}

// Takes back exactly what Next adds, which keeps targetPos_ at the start position plus
// (currentPage_ - 1) times pageStep.
void SwipeController::Previous() {
    if (currentPage_ <= 1) return;
    --currentPage_;
    targetPos_ -= pageStep;
    MovePage();
    screens::RequestInterstitial(AdsManager::PositionAds::uimenu_prev);
}

// Also called without a page change, where it pulls a dragged strip back to the unchanged
// targetPos_.
void SwipeController::MovePage() {
    if (levelPagesRect) {
        // A newer page move replaces the one still running.
        pageTween_.Kill();
        pageTween_ = eng::Tweens::LocalMove(*levelPagesRect, targetPos_, tweenTime).SetEase(tweenType).SetLink(this);
    }
    UpdateBar();
}

void SwipeController::UpdateBar() {
    // Pages count from 1 and dots from 0. A page without a dot keeps the earlier target.
    const auto i = static_cast<std::size_t>(currentPage_ - 1);
    if (i < barImages.size() && barImages[i])
        if (auto* rt = RectOf(*barImages[i])) targetOpen_ = Flat(rt->anchoredPosition());
}

void SwipeController::Update() {
    if ((targetOpen_ - lastTargetOpen_).sqrMagnitude() >= 1e-10f) MoveBarOpen();
}

void SwipeController::MoveBarOpen() {
    if (!barOpen) return;
    // An exponential glide with a 0.1 s time constant; it ends within 0.1 of
    // the dot, without a final snap.
    const eng::Vec3 at = Flat(barOpen->anchoredPosition());
    const float d = eng::Vec3::Distance(at, targetOpen_);
    // The step is a share of the distance left: with 100 units to go and a 0.02 s frame it moves
    // 20, then 16 of the remaining 80. MoveTowards stops at the target, so a frame longer than 0.1
    // s cannot overshoot.
    const eng::Vec3 next = eng::Vec3::MoveTowards(at, targetOpen_, d / 0.1f * eng::Time::deltaTime());
    barOpen->setAnchoredPosition({next.x, next.y});
    // Marks this target as handled, so Update stops calling until the target changes.
    if (eng::Vec3::Distance(next, targetOpen_) <= 0.1f) lastTargetOpen_ = targetOpen_;
}

}  // namespace pp
