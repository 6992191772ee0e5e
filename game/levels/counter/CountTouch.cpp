#include "game/levels/counter/CountTouch.h"

#include "engine/core/Log.h"
#include "engine/core/Text.h"

namespace pp {

namespace {
constexpr float kGoal = 100;  // the value that wins, whatever `count` is
}

ENG_REFLECT(CountTouch) {
    r.field("uiObject", &CountTouch::uiObject);
    r.field("tmpCount", &CountTouch::tmpCount).required();  // its text is the starting value
    r.field("barFill", &CountTouch::barFill);
    r.field("count", &CountTouch::count).above(0);  // the bar shows value / count
    r.readonly("value", &CountTouch::value);
    r.validator([](const CountTouch& c, const auto& report) {
        if (!c.tmpCount) return;
        const std::string text = c.tmpCount->text();
        const std::optional<int> start = eng::ParseInt(text);
        if (!start)
            report("tmpCount", "label text \"" + text + "\" is not a whole number");
        else if (*start > 100)
            report("tmpCount", "starting value " + text + " is above 100 and could never win");
    });
}

float CountTouch::value() const { return static_cast<float>(touchCount_) + static_cast<float>(decimal_) / 10.f; }

void CountTouch::Start() {
    if (uiObject) uiObject->SetActive(true);
    const std::optional<int> start = tmpCount ? eng::ParseInt(tmpCount->text()) : std::nullopt;
    if (!start) {
        // A scene-data fault: the counter stays inert rather than counting from a guess.
        eng::Debug::LogError("CountTouch '" + gameObject().path() + "': " +
                             (tmpCount ? "label text \"" + tmpCount->text() + "\" is not a whole number"
                                       : std::string("tmpCount is not set")) +
                             "; the counter is off");
        inert_ = true;
        return;
    }
    touchCount_ = *start;
    if (barFill && count > 0) barFill->setFillAmount(static_cast<float>(touchCount_) / static_cast<float>(count));
}

// Counts every new first touch, also while paused or over a screen's
// buttons: the counter has no gate.
void CountTouch::Update() {
    if (inert_) return;
    if (const std::optional<eng::Touch> t = FirstTouch(); t && value() < kGoal && t->phase == eng::TouchPhase::Began) {
        if (touchCount_ < 99) {
            ++touchCount_;
            if (tmpCount) tmpCount->setText(std::to_string(touchCount_));
        } else {
            ++decimal_;
            if (tmpCount) tmpCount->setText(eng::ShortestFloat(value()));
        }
        if (barFill && count > 0) barFill->setFillAmount(value() / static_cast<float>(count));
    }
    if (value() == kGoal && !isCheck_) {
        isCheck_ = true;
        Finish();
    }
}

}  // namespace pp
