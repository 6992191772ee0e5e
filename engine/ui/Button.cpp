/*
 * Turns pointer events into a pressed look and an onClick call. state() derives the look from the
 * interactable switch, the enabled state, the canvas groups and pressed_, and ApplyLook() puts it
 * on the target graphic as a tint or an override sprite. Events apply it at once; LateUpdate()
 * repeats it, so changes made elsewhere, such as in a group or a colour field, show up too.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace eng {

ENG_REFLECT(Button) {
    r.property("onClick", &Button::onClickCalls, &Button::setOnClickCalls);
    r.property("interactable", &Button::interactable, &Button::setInteractable);
    r.field("transition", &Button::transition);
    r.field("targetGraphic", &Button::targetGraphic);
    r.field("normalColor", &Button::normalColor);
    r.field("pressedColor", &Button::pressedColor);
    r.field("disabledColor", &Button::disabledColor);
    r.field("pressedSprite", &Button::pressedSprite);
    r.field("disabledSprite", &Button::disabledSprite);
    r.method("Click", &Button::ClickFromBinding);
    r.validator([](const Button& b, const auto& report) {
        PersistentEvent::Validate(b.onClick.persistentCalls, "onClick", report);
        // The cast also gives null when there is no graphic at all, so that case is reported as
        // well.
        if (b.transition == Transition::SpriteSwap && !dynamic_cast<const Image*>(b.graphic()))
            report("transition", "SpriteSwap needs an Image as the target graphic");
    });
}

Button::Button() = default;
Button::~Button() = default;

Graphic* Button::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    // Without an assigned target, a graphic on the button's own object is used.
    return attached() ? gameObject().GetComponent<Graphic>() : nullptr;
}

bool Button::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && CanvasGroup::EffectOn(gameObject()).interactable;
}

Button::State Button::state() const {
    // Disabled outranks pressed, so a group that blocks input hides a press still being held.
    if (!IsInteractable()) return State::Disabled;
    return pressed_ ? State::Pressed : State::Normal;
}

void Button::setInteractable(bool on) {
    interactable_ = on;
    // Otherwise switching back on could show a press that ended long ago.
    if (!on) pressed_ = false;
    if (isActiveAndEnabled()) ApplyLook(state());
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke("Button '" + gameObject().path() + "'");
    return true;
}

void Button::ClickFromBinding() { Click(); }

void Button::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyLook(state());
}

void Button::OnPointerUp(PointerEventData&) {
    // Released without checking IsInteractable(), so a button disabled during a press does not
    // stay pressed.
    pressed_ = false;
    ApplyLook(state());
}

void Button::OnPointerClick(PointerEventData&) { Click(); }

void Button::OnEnable() {
    pressed_ = false;
    ApplyLook(state());
}

void Button::OnDisable() {
    pressed_ = false;
    // Passes Normal because state() reports Disabled for a component that is not enabled.
    ApplyLook(State::Normal);
}

void Button::LateUpdate() { ApplyLook(state()); }

void Button::ApplyLook(State s) {
    Graphic* g = graphic();
    // A target graphic swapped since the last look goes back to plain.
    if (Graphic* old = styled_.get(); old && old != g) {
        old->setTint(Color::white());
        if (auto* img = dynamic_cast<Image*>(old)) img->setOverrideSprite(nullptr);
    }
    styled_ = g;
    if (!g) return;
    Color tint = Color::white();
    std::shared_ptr<Sprite> swap;
    switch (transition) {
        case Transition::None: break;
        case Transition::ColorTint:
            tint = s == State::Pressed ? pressedColor : s == State::Disabled ? disabledColor : normalColor;
            break;
        case Transition::SpriteSwap:
            swap = s == State::Pressed ? pressedSprite : s == State::Disabled ? disabledSprite : nullptr;
            break;
    }
    // Tint and sprite are both written whatever the transition, so switching modes clears what the
    // other one left behind.
    g->setTint(tint);
    if (auto* img = dynamic_cast<Image*>(g)) img->setOverrideSprite(std::move(swap));
}

}  // namespace eng
