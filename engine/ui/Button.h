// A button: runs its onClick calls when clicked (pressed and released over
// it without a drag in between, see EventSystem.h), with a look for the
// normal, pressed and disabled states on its target graphic.
//
// Scene data:
//   {"type": "Button", "fields": {
//      "onClick": [ {"target": {"ref": "menu"}, "method": "OpenLevel", "argument": "Int", "int": 3} ],
//      "transition": "ColorTint", "pressedColor": "#C8C8C8FF" }}
// Looks: ColorTint multiplies the target graphic's colour by normalColor,
// pressedColor or disabledColor (the graphic's own colour is left as set);
// SpriteSwap shows pressedSprite / disabledSprite on a target Image while
// that state lasts (none set: the image's own sprite).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PersistentEvent.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class Graphic;
class Sprite;

class Button : public MonoBehaviour, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
    ENG_CLASS(Button, MonoBehaviour)
public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class State { Normal, Pressed, Disabled };

    Button();
    ~Button() override;

    PersistentEvent onClick;

    Transition transition = Transition::ColorTint;
    // The graphic showing the look; null: the first Graphic on this object.
    Ref<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> disabledSprite;

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // Own flag, canvas groups above allowing interaction, active and enabled.
    bool IsInteractable() const;
    State state() const;
    Graphic* graphic() const;

    // Runs onClick as a click would (when interactable). Returns whether it ran.
    // Reflected as "Click", so a binding or a delayed call can press a button.
    bool Click();
    void ClickFromBinding();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    void OnEnable() override;
    void OnDisable() override;
    // Canvas groups change without telling anyone: the look is refreshed once a frame.
    void LateUpdate() override;

    // Scene data accessors for onClick's persistent calls.
    std::vector<PersistentCall> onClickCalls() const { return onClick.persistentCalls; }
    void setOnClickCalls(std::vector<PersistentCall> calls) { onClick.persistentCalls = std::move(calls); }

private:
    void ApplyLook(State s);
    bool interactable_ = true;
    bool pressed_ = false;
    Ref<Graphic> styled_;  // the graphic the look was last applied to
};

}  // namespace eng

ENG_ENUM(eng::Button::Transition, None, ColorTint, SpriteSwap)
