#include "game/mechanics/Touchable.h"

#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"

namespace pp {

ENG_REFLECT(Touchable) {
    r.field("playingPage", &Touchable::playingPage);
    r.field("completedPage", &Touchable::completedPage);
    r.field("completedSprite", &Touchable::completedSprite);
    r.field("isCompleted", &Touchable::isCompleted);
    r.validator([](const Touchable& t, const auto& report) {
        const bool playing = static_cast<bool>(t.playingPage), completed = static_cast<bool>(t.completedPage);
        if (playing != completed)
            report(playing ? "completedPage" : "playingPage",
                   "the page variant needs both playingPage and completedPage");
        else if (!playing && !t.completedSprite)
            report("completedSprite", "a target needs both pages or a completedSprite to show it is done");
    });
}

void Touchable::ActiveCompletedPage() {
    if (playingPage) playingPage->SetActive(false);
    if (completedPage) completedPage->SetActive(true);
}

void Touchable::ActiveCompletedSprite() {
    if (auto* sr = GetComponent<eng::SpriteRenderer>()) sr->setSprite(completedSprite);
}

// The done look is applied only while a finger is down, every such frame:
// a target marked by the last touch of a slide still changes in that frame
// (the Ended touch counts), nothing changes once every finger is up.
void Touchable::Update() {
    if (eng::Input::touchCount() <= 0 || !isCompleted) return;
    if (completedPage && playingPage)
        ActiveCompletedPage();
    else if (completedSprite)
        ActiveCompletedSprite();
}

}  // namespace pp
