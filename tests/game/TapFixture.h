// A small world for the tap mechanics: a main camera (100 screen pixels per
// world unit, origin at the screen centre), the managers the levels call
// (game manager, audio manager with its two sources, vibration controller),
// an output that records the effect voices, and helpers that put a finger
// down, move it and lift it at world points.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "game/flow/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/VibrateController.h"
#include "tools/soundgen/AudioFile.h"

namespace taptest {

constexpr double kFrame = 1.0 / 60.0;

// Every voice the effect source starts, by clip name, and whether it was stopped.
class VoiceLog : public eng::AudioOutput {
public:
    struct Voice {
        std::string clip;
        bool stopped = false;
    };
    std::vector<Voice> voices;

    VoiceId Start(const std::shared_ptr<eng::AudioClip>& clip, float, bool) override {
        voices.push_back({clip->assetName, false});
        return voices.size();
    }
    void SetGain(VoiceId, float) override {}
    void Pause(VoiceId) override {}
    void Resume(VoiceId) override {}
    void Stop(VoiceId v) override {
        if (v >= 1 && v <= voices.size()) voices[v - 1].stopped = true;
    }
    int Started(const std::string& clip) const {
        int n = 0;
        for (const Voice& v : voices) n += v.clip == clip;
        return n;
    }
    int Stopped() const {
        int n = 0;
        for (const Voice& v : voices) n += v.stopped;
        return n;
    }
};

inline std::shared_ptr<eng::AudioClip> ToneClip(const std::string& name, double seconds) {
    std::vector<float> s(static_cast<std::size_t>(std::lround(seconds * 8000)));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.1f * static_cast<float>(std::sin(0.2 * static_cast<double>(i)));
    std::string error;
    auto clip = eng::AudioClip::FromMemory(soundgen::EncodeWav16(s, 8000), name, error);
    EXPECT_TRUE(clip) << error;
    if (clip) clip->assetName = name;
    return clip;
}

class TapFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::InputSystem::instance().Reset();
        eng::Prefs::DeleteAll();
        eng::Haptics::SetSupport(true, true);
        eng::Haptics::ResetCount();
        eng::AudioSystem::Of(world).setOutput(voices);

        eng::GameObject* cam = world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().setPosition({0, 0, -10});
        cam->AddComponent<eng::Camera>();

        // Built inactive so every manager wakes with its fields already set.
        managers = world.CreateGameObject("Managers");
        managers->SetActive(false);
        auto* music = world.CreateGameObject("Music", &managers->transform())->AddComponent<eng::AudioSource>();
        auto* sfx = world.CreateGameObject("SFX", &managers->transform())->AddComponent<eng::AudioSource>();
        music->playOnAwake = false;
        sfx->playOnAwake = false;
        audio = managers->AddComponent<pp::AudioManager>();
        audio->musicSource = music;
        audio->SFXSource = sfx;
        vibrate = managers->AddComponent<pp::VibrateController>();
        gm = managers->AddComponent<pp::GameManager>();
        managers->SetActive(true);
        // Set here as well, so the fixture does not depend on every manager's wake.
        pp::AudioManager::Singleton = audio;
        pp::VibrateController::Singleton = vibrate;
        pp::GameManager::Singleton = gm;
        vibrate->isCanVibrate = true;
    }
    void TearDown() override {
        eng::InputSystem::instance().Reset();
        pp::AudioManager::Singleton = nullptr;
        pp::VibrateController::Singleton = nullptr;
        pp::GameManager::Singleton = nullptr;
        eng::Prefs::DeleteAll();
    }

    static eng::Vec2 Screen(eng::Vec2 w) { return {w.x * 100 + 540, w.y * 100 + 960}; }
    void Down(eng::Vec2 w, int finger = 0) { eng::InputSystem::instance().FingerDown(finger, Screen(w)); }
    void Move(eng::Vec2 w, int finger = 0) { eng::InputSystem::instance().FingerMove(finger, Screen(w)); }
    void Up(eng::Vec2 w, int finger = 0) { eng::InputSystem::instance().FingerUp(finger, Screen(w)); }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) world.Tick(kFrame);
    }
    // One finger from `a` to `b` in `steps` moves, a frame each; lifted at `b`
    // unless `lift` is false.
    void Drag(eng::Vec2 a, eng::Vec2 b, int steps = 10, bool lift = true) {
        Down(a);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            const float f = float(i) / float(steps);
            Move({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
            Frame();
        }
        if (!lift) return;
        Up(b);
        Frame();
    }
    // Down in one frame, up in the next.
    void Tap(eng::Vec2 w) {
        Down(w);
        Frame();
        Up(w);
        Frame();
    }

    std::shared_ptr<VoiceLog> voices = std::make_shared<VoiceLog>();
    eng::World world;
    eng::GameObject* managers = nullptr;
    pp::AudioManager* audio = nullptr;
    pp::VibrateController* vibrate = nullptr;
    pp::GameManager* gm = nullptr;
};

}  // namespace taptest
