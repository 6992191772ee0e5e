// The game's sound and vibration managers: one audio manager per run, the
// music that restarts unless paused, mutes that reach every later effect, and
// the stored vibration setting with the pulse it allows.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Validator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Prefs.h"
#include "game/flow/AudioManager.h"
#include "game/flow/VibrateController.h"
#include "support/ToneClip.h"
#include "support/WorldFixture.h"

namespace pp {
namespace {

// Runs the two managers inside real worlds in headless mode and watches only their effects: an
// audio output that records each voice as it starts, a haptics play counter and an in-memory
// preference store. Each fixture sets up these shared pieces first and makes the manager
// afterwards, because waking it already plays music or reads the stored setting. Teardown destroys
// the world before anything else, then checks that the static Singleton pointer was cleared, and
// restores the process-wide settings.
constexpr double kFrame = testkit::kFrameSeconds;

using testkit::ToneClip;

// Records the gain each voice started with, by clip name.
class RecordingOutput : public eng::AudioOutput {
public:
    // Holds starts only, in order. SetGain does nothing here, so a later volume or mute change
    // never alters an entry.
    std::vector<std::pair<std::string, float>> started;
    VoiceId Start(const std::shared_ptr<eng::AudioClip>& clip, float gain, bool) override {
        started.emplace_back(clip->assetName, gain);
        // Ids count up from 1, so no two voices of one output share an id.
        return ++next_;
    }
    void SetGain(VoiceId, float) override {}
    void Pause(VoiceId) override {}
    void Resume(VoiceId) override {}
    void Stop(VoiceId) override {}

private:
    VoiceId next_ = 0;
};

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        wasHeadless_ = eng::Application::isHeadless;
        eng::Application::isHeadless = true;
        world_ = std::make_unique<eng::World>();
        output_ = std::make_shared<RecordingOutput>();
        // Installed before a manager exists, so the very first music start is recorded.
        eng::AudioSystem::Of(*world_).setOutput(output_);
        music_ = ToneClip(0.5, "music");
        click_ = ToneClip(0.05, "click");
        pop_ = ToneClip(0.05, "pop");
    }
    void TearDown() override {
        // The world goes first: its manager has to be destroyed before the pointer is checked, and
        // while headless mode still holds.
        world_.reset();
        EXPECT_EQ(AudioManager::Singleton, nullptr);  // cleared when its object went
        eng::Application::isHeadless = wasHeadless_;
    }
    void Frames(int n) {
        testkit::StepFrames(*world_, n);
    }

    // "name" with children Music and SFX, as on the managers object; woken with its references set.
    AudioManager* MakeManager(const std::string& name, float sfxVolume = 1) {
        eng::GameObject* root = world_->CreateGameObject(name);
        // Kept inactive while it is put together; otherwise Awake would run inside AddComponent,
        // before the sources and the clip are assigned.
        root->SetActive(false);
        auto* music = world_->CreateGameObject("Music", &root->transform())->AddComponent<eng::AudioSource>();
        auto* sfx = world_->CreateGameObject("SFX", &root->transform())->AddComponent<eng::AudioSource>();
        // With this off, music that sounds was started by the manager and not by the source
        // itself.
        music->playOnAwake = false;
        music->clip = music_;
        sfx->playOnAwake = false;
        // Set before waking, because the manager derives the music volume from it.
        sfx->setVolume(sfxVolume);
        auto* am = root->AddComponent<AudioManager>();
        am->musicSource = music;
        am->SFXSource = sfx;
        am->clickedAudio = click_;
        root->SetActive(true);
        return am;
    }

    std::unique_ptr<eng::World> world_;
    std::shared_ptr<RecordingOutput> output_;
    std::shared_ptr<eng::AudioClip> music_, click_, pop_;
    bool wasHeadless_ = false;
};

TEST_F(AudioManagerTest, SecondManagerDestroysItsWholeObjectAndTheFirstStays) {
    AudioManager* first = MakeManager("Managers", 0.5f);
    EXPECT_EQ(AudioManager::Singleton, first);
    EXPECT_FLOAT_EQ(first->musicSource->volume(), 0.4f);  // 0.8 x the effects' volume

    MakeManager("Managers2");
    // The duplicate is removed during the frame, so its path can only be looked up afterwards.
    Frames(1);
    EXPECT_EQ(world_->FindByPath("Managers2"), nullptr);
    EXPECT_EQ(world_->FindByPath("Managers2/Music"), nullptr);
    EXPECT_EQ(AudioManager::Singleton, first);
    // The survivor's music is the only one sounding.
    int musicVoices = 0;
    // Adds 1 for each music start since the output was installed, so a duplicate that played even
    // briefly before going would make the total 2.
    for (const auto& [clip, gain] : output_->started) musicVoices += clip == "music";
    EXPECT_EQ(musicVoices, 1);
}

TEST_F(AudioManagerTest, StoppedMusicRestartsNextFrameUnlessPaused) {
    AudioManager* am = MakeManager("Managers");
    Frames(1);
    eng::AudioSource& music = *am->musicSource;
    ASSERT_TRUE(music.isPlaying());

    // A scale of 0 stops game time, and the restart must still happen, so it cannot depend on
    // scaled time passing.
    for (float timeScale : {1.f, 0.f}) {
        SCOPED_TRACE(timeScale);
        world_->clock().timeScale = timeScale;
        music.Stop();
        Frames(1);
        EXPECT_TRUE(music.isPlaying());
    }
    world_->clock().timeScale = 1;

    // The 0.5 s clip ends and starts again: never silent for a whole frame.
    for (int f = 0; f < 45; ++f) {
        Frames(1);
        ASSERT_TRUE(music.isPlaying()) << "frame " << f;
    }

    am->pauseMusic = true;  // a level is played
    music.Stop();
    // Many frames instead of one, so that a delayed restart would be noticed as well.
    Frames(60);
    EXPECT_FALSE(music.isPlaying());
    am->pauseMusic = false;
    Frames(1);
    EXPECT_TRUE(music.isPlaying());
}

TEST_F(AudioManagerTest, MuteSilencesEveryLaterEffectUntilToggledBack) {
    AudioManager* am = MakeManager("Managers");
    Frames(1);
    // Collects the starting gains of one clip in play order, which keeps the music's own starts
    // out of the comparison.
    auto gainsOf = [&](const std::string& clip) {
        std::vector<float> g;
        for (const auto& [c, gain] : output_->started)
            if (c == clip) g.push_back(gain);
        return g;
    };

    am->ToggleSFX();
    am->ClickButton();
    am->PlaySFX(pop_);
    am->PlaySFX(pop_);  // overlapping one-shots on the same source
    // Muted effects still take a voice each: one click and two pops make 3. They start at gain 0
    // instead of being skipped.
    EXPECT_EQ(am->SFXSource->voiceCount(), 3);
    am->ToggleSFX();
    am->PlaySFX(pop_);
    EXPECT_EQ(gainsOf("click"), (std::vector<float>{0}));
    // Two pops started while muted and one after the second toggle, hence 0, 0, 1.
    EXPECT_EQ(gainsOf("pop"), (std::vector<float>{0, 0, 1}));

    // The music's mute is its own.
    am->ToggleMusic();
    EXPECT_TRUE(am->musicSource->mute());
    EXPECT_FALSE(am->SFXSource->mute());

    // The request of 1.5 ends up as 1, while the 0.25 given to the music is in range and kept as
    // it is.
    am->VolumeSFX(1.5f);  // clamped by the source
    am->VolumeMusic(0.25f);
    EXPECT_FLOAT_EQ(am->SFXSource->volume(), 1.f);
    EXPECT_FLOAT_EQ(am->musicSource->volume(), 0.25f);
}

TEST_F(AudioManagerTest, ValidatorWantsTwoDistinctSources) {
    auto problems = [&](const AudioManager& am) {
        std::vector<std::string> out;
        // The callback receives a field name and a message for each problem; only the field is
        // kept, so the wording can change freely.
        eng::Validator::CheckObject(am, [&](std::string_view field, std::string_view) { out.emplace_back(field); });
        return out;
    };
    AudioManager* am = MakeManager("Managers");
    EXPECT_TRUE(problems(*am).empty());
    am->SFXSource = am->musicSource;
    // A shared source is reported once, against SFXSource, and musicSource is not blamed.
    EXPECT_EQ(problems(*am), (std::vector<std::string>{"SFXSource"}));
    am->SFXSource = nullptr;
    am->musicSource = nullptr;
    // Two null references are equal too, yet each field appears just once, so no extra complaint
    // about sharing is added.
    EXPECT_EQ(problems(*am), (std::vector<std::string>{"musicSource", "SFXSource"}));
}

// --- vibration ----------------------------------------------------------------

class VibrateControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from an empty store, which is what a fresh install means here, and keeps the
        // tests away from saved preferences.
        eng::PrefsStore::OpenInMemory();
        wasHeadless_ = eng::Application::isHeadless;
        eng::Application::isHeadless = true;
        eng::Haptics::ResetCount();
    }
    void TearDown() override {
        world_.reset();
        EXPECT_EQ(VibrateController::Singleton, nullptr);
        // Haptics support is process-wide and a test may have switched it off, so it is turned
        // back on for later tests.
        eng::Haptics::SetSupport(true, true);
        eng::Haptics::ResetCount();
        eng::Application::isHeadless = wasHeadless_;
        eng::PrefsStore::OpenInMemory();
    }
    VibrateController* Make() {
        world_ = std::make_unique<eng::World>();
        return world_->CreateGameObject("Managers")->AddComponent<VibrateController>();
    }
    std::unique_ptr<eng::World> world_;
    bool wasHeadless_ = false;
};

TEST_F(VibrateControllerTest, FreshInstallIsOnAndTogglingTwiceStoresOneAgain) {
    VibrateController* vc = Make();
    EXPECT_EQ(VibrateController::Singleton, vc);
    EXPECT_TRUE(vc->isCanVibrate);
    // The fallback of -1 tells a missing key from a stored one: waking has already written the
    // default of 1.
    EXPECT_EQ(eng::Prefs::GetInt("StateVibration", -1), 1);
    vc->ToggleVibration();
    EXPECT_FALSE(vc->isCanVibrate);
    EXPECT_EQ(eng::Prefs::GetInt("StateVibration", -1), 0);
    vc->ToggleVibration();
    EXPECT_TRUE(vc->isCanVibrate);
    EXPECT_EQ(eng::Prefs::GetInt("StateVibration", -1), 1);
}

TEST_F(VibrateControllerTest, VibratesOnlyWhenTheSettingAndTheDeviceAllowIt) {
    const struct {
        int stored;  // "StateVibration" before start; -1: absent
        bool haptics;
        int plays;
    } cases[] = {{-1, true, 1}, {1, true, 1}, {0, true, 0}, {1, false, 0}, {0, false, 0}, {2, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", haptics " + std::to_string(c.haptics));
        eng::PrefsStore::OpenInMemory();
        // Written before the controller is made, so that it meets the value when it wakes; -1
        // writes nothing and leaves the key absent.
        if (c.stored >= 0) eng::Prefs::SetInt("StateVibration", c.stored);
        eng::Haptics::SetSupport(c.haptics, false);
        eng::Haptics::ResetCount();
        VibrateController* vc = Make();
        vc->Vibrate();
        EXPECT_EQ(eng::Haptics::playCount(), c.plays);
        // The absent case is left out because there the controller stores its default, so the key
        // does change.
        if (c.stored >= 0) {
            EXPECT_EQ(eng::Prefs::GetInt("StateVibration"), c.stored);  // read, not rewritten
        }
        // Drops the controller with its world before the next case replaces the preference store.
        world_.reset();
    }
}

}  // namespace
}  // namespace pp
