#include "game/levels/LevelController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "game/flow/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/VibrateController.h"

namespace pp {

ENG_REFLECT(LevelController) {
    r.abstract();
    r.field("isCompleted", &LevelController::isCompleted);
}

bool LevelController::levelOver() const {
    const GameManager* gm = GameManager::Singleton;
    return isCompleted || (gm && gm->isCompleted);
}

bool LevelController::TouchesOpen() const { return !levelOver() && eng::Time::timeScale() != 0; }

bool LevelController::Finish(const Ending& ending) {
    // Once only: a second call, a win after a skip or after another
    // controller's win would run the win sequence (report, sound) again.
    if (levelOver()) return false;
    if (eng::Time::timeScale() == 0 && !FinishesWhilePaused()) return false;
    isCompleted = true;
    if (GameManager* gm = GameManager::Singleton) gm->isCompleted = true;
    if (ending.vibrate)
        if (VibrateController* vc = VibrateController::Singleton) vc->Vibrate();
    // With a sound the routine always runs (even for a zero delay), so the
    // sound and the win come a frame after the finish, never within it.
    if (ending.sound || ending.winDelay > 0) {
        const GameManager* gm = GameManager::Singleton;
        StartCoroutine(EndAfterDelays(ending.sound, ending.soundDelay, ending.winDelay,
                                      gm ? gm->winSequencesStarted() : 0));
    }
    else
        StartWinSequence();
    return true;
}

eng::Routine LevelController::EndAfterDelays(std::shared_ptr<eng::AudioClip> sound, float soundDelay, float winDelay,
                                             int winsBefore) {
    if (sound) {
        co_await eng::WaitForSeconds{soundDelay};
        PlaySound(sound);
    }
    if (winDelay > 0) co_await eng::WaitForSeconds{winDelay};
    // A skip during the delays has already started the level's win sequence:
    // a second one would report the win and play the win sound again.
    if (const GameManager* gm = GameManager::Singleton; gm && gm->winSequencesStarted() != winsBefore) {
        eng::Debug::Log("Level '" + gameObject().path() + "': its win sequence already runs; not started again");
        co_return;
    }
    StartWinSequence();
}

void LevelController::StartWinSequence() {
    // On this component: the sequence ends with the level object if the
    // player leaves before it is done.
    if (GameManager* gm = GameManager::Singleton) {
        StartCoroutine(gm->ActiveWinState());
        return;
    }
    eng::Debug::Log("Level won on '" + gameObject().path() + "' (no game manager: no win screen)");
}

void LevelController::PlaySound(const std::shared_ptr<eng::AudioClip>& clip) {
    if (AudioManager* am = AudioManager::Singleton; am && clip) am->PlaySFX(clip);
}

eng::AudioSource* LevelController::SoundSource() {
    AudioManager* am = AudioManager::Singleton;
    return am ? am->SFXSource.get() : nullptr;
}

std::optional<eng::Touch> LevelController::FirstTouch() {
    if (eng::Input::touchCount() <= 0) return std::nullopt;
    return eng::Input::GetTouch(0);
}

eng::Vec3 LevelController::WorldPoint(const eng::Touch& t) {
    if (const eng::Camera* cam = eng::Camera::main()) {
        eng::Vec3 p = cam->ScreenToWorldPoint({t.position.x, t.position.y, 0});
        p.z = 0;
        return p;
    }
    // No camera (tools, bare fixtures): the default logical view, half-height
    // 9.6 units around the origin, the same mapping scripted touches assume.
    return {(t.position.x - eng::Screen::width() * 0.5f) / 100.f, (t.position.y - eng::Screen::height() * 0.5f) / 100.f,
            0};
}

eng::Collider2D* LevelController::ProbeSingle(eng::Vec2 p) { return eng::Physics2D::Raycast(p, {0, 0}).collider; }

void LevelController::ProbeAll(eng::Vec2 p, std::vector<eng::Collider2D*>& out) {
    out.clear();
    for (const eng::RaycastHit2D& h : eng::Physics2D::RaycastAll(p, {0, 0})) out.push_back(h.collider);
}

eng::GameObject* LevelController::ProbeObject(eng::Vec2 p) {
    eng::Collider2D* c = ProbeSingle(p);
    return c ? &c->gameObject() : nullptr;
}

}  // namespace pp
