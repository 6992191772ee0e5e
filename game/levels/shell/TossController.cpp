/*
 * Runs a cup-shuffling game as a set of coroutines steered by three flags. Start checks the setup,
 * loads the first pass and lets WaitPlaying reveal the ball; Update then starts one SwapPositions
 * at a time until the pass's count runs out and onChooseTime_ opens the pick. TryPick closes play
 * by clearing isPlaying_ and hands over to CheckWin, which loads the next pass, repeats the lost
 * one or finishes the level. The swaps move the cups themselves, so the target stays the same cup
 * wherever it lands.
 */
#include "game/levels/shell/TossController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/levels/shell/Tossable.h"

namespace pp {

namespace {

constexpr int kRaisedOrder = 100;
// A swap counts as done within 10 µs of its duration, so a swap of a whole
// number of frames ends on that frame despite the rounding of summed frame times.
constexpr float kDueSlack = 1e-5f;

// Null both for an unset reference and for a transform without a Tossable, so callers need a
// single test.
Tossable* CupOf(const eng::Ref<eng::Transform>& t) { return t ? t->GetComponent<Tossable>() : nullptr; }

}  // namespace

ENG_REFLECT(TossController) {
    r.field("objects", &TossController::objects);
    r.field("dataDifficulties", &TossController::dataDifficulties).required();  // at least one pass
    r.field("marker", &TossController::marker).required();  // the ball under the target cup
    r.field("height", &TossController::height);
    r.field("targetIndex", &TossController::targetIndex);
    r.field("countWinTMP", &TossController::countWinTMP).required();  // the passes label
    r.field("pickAudioClip", &TossController::pickAudioClip);
    r.readonly("_onChooseTime", &TossController::onChooseTime);
    r.readonly("_isPlaying", &TossController::isPlaying);
    r.readonly("_isSwapping", &TossController::isSwapping);
    r.readonly("_currentIndex", &TossController::currentIndex);
    // Each cup's index must equal its place in the list, because CheckWin compares the picked
    // cup's index with targetIndex, which is a place in that list.
    r.validator([](const TossController& c, const auto& report) {
        const int n = static_cast<int>(c.objects.size());
        if (n < 2) report("objects", "needs at least 2 cups, found " + std::to_string(n));
        for (int i = 0; i < n; ++i) {
            const std::string at = "objects[" + std::to_string(i) + "]";
            const Tossable* cup = CupOf(c.objects[static_cast<std::size_t>(i)]);
            if (!c.objects[static_cast<std::size_t>(i)])
                report("objects", at + " is not set");
            else if (!cup)
                report("objects", at + " has no Tossable");
            else if (cup->index != i)
                report("objects", at + " has Tossable.index " + std::to_string(cup->index) + ", expected " +
                                      std::to_string(i));
        }
        if (c.targetIndex < 0 || c.targetIndex >= n)
            report("targetIndex", std::to_string(c.targetIndex) + " is not a cup index (0.." + std::to_string(n - 1) + ")");
    });
}

// With three cups and even draws the first index is the target's in 1/2 + 1/2 * 1/3 = 2/3 of the
// swaps, since the plain draw can hit it too. The pair {-1, -1} tells Update that no swap is
// possible.
std::pair<int, int> TossController::GetTwoDifferentRandomNumbers() {
    const int n = static_cast<int>(objects.size());
    if (n < 2) {
        eng::Debug::LogError("TossController: " + std::to_string(n) + " cup(s): a swap needs two different cups");
        return {-1, -1};
    }
    int first = eng::Random::Range(0, n);
    if (eng::Random::value() > 0.5f && targetIndex >= 0 && targetIndex < n) first = targetIndex;
    // The redraw can only end because the check above guarantees a second cup.
    int second = eng::Random::Range(0, n);
    while (second == first) second = eng::Random::Range(0, n);
    return {first, second};
}

// An entry without a Tossable counts as resting, so it cannot hold up the next swap.
bool TossController::CupsAtRest() const {
    for (const auto& t : objects)
        if (const Tossable* cup = CupOf(t); cup && cup->isMoving()) return false;
    return true;
}

void TossController::UpdateLabel() {
    if (countWinTMP)
        countWinTMP->setText(std::to_string(currentIndex_) + "/" + std::to_string(dataDifficulties.size()));
}

// The pass must be a valid index into dataDifficulties. SwapPositions counts count_ down, so a
// repeated pass has to be loaded again too.
void TossController::LoadPass(int pass) {
    const DataDifficulty& d = dataDifficulties[static_cast<std::size_t>(pass)];
    count_ = d.countSwap;
    swapTime_ = d.swapTime;
}

// Copies the target cup's position once and does not attach the ball to it, so it must be called
// again whenever that cup has moved.
void TossController::PlaceMarker() {
    if (marker && chooser_) marker->setPosition(chooser_->transform().position());
}

void TossController::ShowMarker(bool shown) {
    if (spriteRendererMarker_) spriteRendererMarker_->setEnabled(shown);
}

// Returns the first problem found. Start relies on an empty result before it indexes objects with
// targetIndex and loads pass 0.
std::string TossController::SetupError() const {
    const int n = static_cast<int>(objects.size());
    if (n < 2) return std::to_string(n) + " cup(s), a shell game needs at least 2";
    for (int i = 0; i < n; ++i)
        if (!CupOf(objects[static_cast<std::size_t>(i)]))
            return "objects[" + std::to_string(i) + "] is missing or has no Tossable";
    if (dataDifficulties.empty()) return "no passes (dataDifficulties is empty)";
    if (targetIndex < 0 || targetIndex >= n) return "targetIndex " + std::to_string(targetIndex) + " is not a cup index";
    return {};
}

void TossController::Start() {
    UpdateLabel();
    if (marker) {
        spriteRendererMarker_ = marker->GetComponent<eng::SpriteRenderer>();
        // The sprite may sit on a child of the marker instead of on the marker itself.
        if (!spriteRendererMarker_) spriteRendererMarker_ = marker->gameObject().GetComponentInChildren<eng::SpriteRenderer>();
    }
    if (const std::string e = SetupError(); !e.empty()) {
        // A broken level stays still rather than swapping for ever or reading past its data.
        broken_ = true;
        eng::Debug::LogError("TossController on '" + gameObject().name + "': " + e + "; the level does not play");
        return;
    }
    chooser_ = CupOf(objects[static_cast<std::size_t>(targetIndex)]);
    PlaceMarker();
    LoadPass(0);
    StartCoroutine(WaitPlaying());
}

void TossController::Update() {
    // No pause gate here: the routines' waits stop while paused.
    if (broken_ || levelOver() || !isPlaying_) return;

    if (eng::Input::GetMouseButtonDown(0)) {
        if (isSwapping_) return;
        if (onChooseTime_) {
            if (TryPick()) return;
        }
    }
    // The next swap waits until every cup has landed: a cup still coming back
    // from a pick would otherwise be moved by its return and by the swap at once.
    if (!isSwapping_ && !onChooseTime_ && CupsAtRest()) {
        // A negative index means the draw failed; broken_ then stops Update from trying again each
        // frame.
        const auto [a, b] = GetTwoDifferentRandomNumbers();
        if (a < 0) {
            broken_ = true;
            return;
        }
        ShowMarker(false);
        StartCoroutine(SwapPositions(a, b, swapTime_));
    }
}

// Returns true only when a cup was accepted; a miss leaves the state untouched, so the player can
// press again.
bool TossController::TryPick() {
    const std::optional<eng::Touch> touch = FirstTouch();
    if (!touch || touch->phase != eng::TouchPhase::Began) return false;
    Tossable* cup = ProbeFor<Tossable>(WorldPoint(*touch).xy());
    if (!cup || cup->isShowed) return false;

    // Shuts Update until CheckWin or WaitPlaying opens it again, so one round takes one pick.
    isPlaying_ = false;
    PlaySound(pickAudioClip);
    // The target has to be set before isShowing, which makes the cup's own Update start a rise to
    // it.
    cup->target = cup->transform().position() + cup->transform().up() * cup->distanceShowUp;
    if (cup->spriteRenderer) cup->spriteRenderer->sortingOrder = kRaisedOrder;
    cup->isShowing = true;
    index_ = cup->index;
    // The ball appears at the target cup, not at the picked one, so a wrong pick shows where it
    // really was.
    ShowMarker(true);
    PlaceMarker();
    StartCoroutine(CheckWin());
    return true;
}

// Holds play shut for three seconds, with the reveal starting after the first. At the default
// height 1 and speed 5 the cup needs about 0.2 + 0.8 + 0.2 = 1.2 s, which fits into the remaining
// two.
eng::Routine TossController::WaitPlaying() {
    isPlaying_ = false;
    co_await eng::WaitForSeconds{1};
    if (chooser_) chooser_->ShowTarget();
    co_await eng::WaitForSeconds{2};
    isPlaying_ = true;
}

eng::Routine TossController::SwapPositions(int a, int b, float duration) {
    eng::Transform* obj1 = objects[static_cast<std::size_t>(a)].get();
    eng::Transform* obj2 = objects[static_cast<std::size_t>(b)].get();
    if (!obj1 || !obj2) co_return;
    isSwapping_ = true;
    float elapsed = 0;
    // Both ends are read once, before anything moves; every frame interpolates between these fixed
    // points.
    const eng::Vec3 p1 = obj1->position(), p2 = obj2->position();
    // A duration of 0 skips the loop, and with it the division by duration, so the cups change
    // places at once.
    while (elapsed + kDueSlack < duration) {
        elapsed += eng::Time::deltaTime();
        PlaceMarker();
        const float t = std::clamp(elapsed / duration, 0.f, 1.f);
        // A parabola equal to height at both ends and 0 halfway, so one cup dips while the other
        // rises and they pass apart. With height 2, t = 0.25 gives w = 0.5 and offsets of -1.5 and
        // +1.5; t = 0.5 gives -2 and +2.
        const float w = height * 4 * (t - 0.5f) * (t - 0.5f);
        obj1->setPosition(eng::Vec3::Lerp(p1, p2, t) + eng::Vec3{0, w - height, 0});
        obj2->setPosition(eng::Vec3::Lerp(p2, p1, t) + eng::Vec3{0, height - w, 0});
        co_await eng::NextFrame{};
    }
    // Exactly on each other's spot, so repeated swaps never drift.
    obj1->setPosition(p2);
    obj2->setPosition(p1);
    // A raised cup comes back down to lastPos; left at the old value, it would return to the spot
    // it held before the swap.
    if (Tossable* c = obj1->GetComponent<Tossable>()) c->lastPos = p2;
    if (Tossable* c = obj2->GetComponent<Tossable>()) c->lastPos = p1;
    PlaceMarker();
    // `<= 0`: a pass whose count started at 0 or below still ends after its first swap.
    if (--count_ <= 0) onChooseTime_ = true;
    // Cleared last, so Update sees the cups settled and the choice already open if this was the
    // final swap.
    isSwapping_ = false;
}

eng::Routine TossController::CheckWin() {
    co_await eng::WaitForSeconds{1};
    const int passes = static_cast<int>(dataDifficulties.size());
    // The index belongs to the cup and not to its spot, so the swaps do not affect this
    // comparison.
    if (index_ == targetIndex) {
        ++currentIndex_;
        UpdateLabel();
        // With three passes, the third win makes currentIndex_ 3 and finishes the level;
        // isPlaying_ stays false, so no further swap starts.
        if (currentIndex_ < passes) {
            LoadPass(currentIndex_);
            isSwapping_ = false;
            onChooseTime_ = false;
            isPlaying_ = true;
        } else {
            Finish();
        }
    } else {
        // A wrong pick repeats the same pass with its full swap count and keeps the passes already
        // won. WaitPlaying reveals the ball again, whereas a won pass leads straight into the next
        // swaps.
        LoadPass(currentIndex_);
        isSwapping_ = false;
        onChooseTime_ = false;
        StartCoroutine(WaitPlaying());
    }
}

}  // namespace pp
