// Audio sources: voices on the real clock, one-shots, pause, stop, volume and
// mute, the per-world system and the mixer device mirroring the voices.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerOutput.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "support/ToneClip.h"
#include "support/WorldFixture.h"
#include "tools/soundgen/AudioFile.h"

using namespace eng;

namespace {

// Drives audio sources frame by frame and compares two views of the same voices: what the source
// reports and what its output was told to do. Most tests swap in an output that only records
// calls, so timing depends on the ticks given to the world and not on a device. Clips last 0.5, 1
// and 2 seconds and frames are a sixtieth of a second, so a voice's end can be checked to the
// frame. The mixer tests then use a real SDL_mixer device on a driver that makes no sound, where
// channel counts and volumes can be read back.
constexpr double kFrame = testkit::kFrameSeconds;

using testkit::ToneClip;

// An output that records what the sources ask of it.
class RecordingOutput : public AudioOutput {
public:
    // Stopped voices stay in the map with their flag set, so the counting helpers below have to
    // skip them.
    struct Voice {
        std::string clip;
        float gain = 0;
        bool loop = false, paused = false, stopped = false;
    };
    std::map<VoiceId, Voice> voices;

    VoiceId Start(const std::shared_ptr<AudioClip>& clip, float gain, bool loop) override {
        // Ids count up from 1 and are not reused, so the map's order is the order in which voices
        // started.
        const VoiceId id = next_++;
        voices[id] = Voice{clip->assetName, gain, loop, false, false};
        return id;
    }
    // `at` throws for an id that was never handed out, so a call with a wrong voice fails the test
    // instead of adding an entry.
    void SetGain(VoiceId v, float gain) override { voices.at(v).gain = gain; }
    void Pause(VoiceId v) override { voices.at(v).paused = true; }
    void Resume(VoiceId v) override { voices.at(v).paused = false; }
    void Stop(VoiceId v) override { voices.at(v).stopped = true; }

    // Gains in thousandths of the voices still sounding or held, by clip name.
    std::multimap<std::string, int> LiveGains() const {
        // A multimap, because one clip can sound in several voices at once. Rounding to whole
        // thousandths lets tests compare gains exactly: 0.8 becomes 800 whatever the float error.
        std::multimap<std::string, int> out;
        for (const auto& [id, v] : voices)
            if (!v.stopped) out.emplace(v.clip, static_cast<int>(std::lround(v.gain * 1000)));
        return out;
    }
    int Live(bool paused) const {
        int n = 0;
        // The condition adds 1 or 0. `paused` selects either the held voices or the sounding ones,
        // so a test needs both calls to cover all that are not stopped.
        for (const auto& [id, v] : voices) n += !v.stopped && v.paused == paused;
        return n;
    }

private:
    VoiceId next_ = 1;
};

using Gains = std::multimap<std::string, int>;

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        wasHeadless_ = Application::isHeadless;
        // Set before the world is created, so that its audio system finds the flag in place.
        Application::isHeadless = true;  // no device: the logical state alone
        world_ = std::make_unique<World>();
        output_ = std::make_shared<RecordingOutput>();
        // The recorder goes in before the source is added, so it sees every voice that source
        // starts.
        AudioSystem::Of(*world_).setOutput(output_);
        source_ = world_->CreateGameObject("Speaker")->AddComponent<AudioSource>();
        short_ = ToneClip(0.5, "short");
        long_ = ToneClip(1.0, "long");
        music_ = ToneClip(2.0, "music");
    }
    void TearDown() override {
        // The world goes first, so its sources shut down while the flag still says headless.
        world_.reset();
        Application::isHeadless = wasHeadless_;
    }
    void Frames(int n) {
        testkit::StepFrames(*world_, n);
    }

    std::unique_ptr<World> world_;
    std::shared_ptr<RecordingOutput> output_;
    // Owned by the world through its game object, so it is valid only as long as that object
    // lives.
    AudioSource* source_ = nullptr;
    std::shared_ptr<AudioClip> short_, long_, music_;
    bool wasHeadless_ = false;
};

TEST_F(AudioSourceTest, OverlappingOneShotsKeepTheSourcePlayingUntilTheLastEnds) {
    EXPECT_FALSE(source_->isPlaying());
    source_->PlayOneShot(short_);
    // 15 frames of 1/60 s make 0.25 s; the times noted below count from the first one-shot.
    Frames(15);
    source_->PlayOneShot(long_);   // starts at 0.25 s, ends at 1.25 s
    source_->PlayOneShot(short_);  // the same clip twice: its own voice, ends at 0.75 s
    EXPECT_EQ(source_->voiceCount(), 3);
    EXPECT_EQ(output_->Live(false), 3);

    Frames(15);  // 0.5 s: the first one-shot is over
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_EQ(source_->voiceCount(), 2);
    EXPECT_EQ(output_->Live(false), 2) << "a finished voice is stopped on the output";
    Frames(15);  // 0.75 s
    EXPECT_EQ(source_->voiceCount(), 1);
    Frames(29);  // 1.2333 s
    EXPECT_TRUE(source_->isPlaying());
    Frames(1);   // 1.25 s
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(source_->voiceCount(), 0);
    EXPECT_EQ(output_->Live(false), 0);
}

TEST_F(AudioSourceTest, VoicesFollowRealTimeNotGameTime) {
    // Time scale 0 freezes game time but not sound; a stall longer than the
    // capped frame delta still counts in full.
    Time::setTimeScale(0);
    source_->PlayOneShot(short_);
    // 29 frames are 0.483 s, just short of the clip's 0.5 s, and the next frame completes it.
    Frames(29);
    EXPECT_TRUE(source_->isPlaying());
    Frames(1);
    EXPECT_FALSE(source_->isPlaying()) << "0.5 s of real time ends a 0.5 s clip at time scale 0";

    source_->PlayOneShot(long_);
    // If the voice clock used the capped delta, the source would still be playing after the second
    // tick. Only 0.9 + 0.1 counted in full reaches the clip's 1 s.
    world_->Tick(0.9);  // above maximumDeltaTime
    EXPECT_TRUE(source_->isPlaying());
    world_->Tick(0.1);
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(source_->voiceCount(), 0);
}

TEST_F(AudioSourceTest, StopEndsEveryVoice) {
    source_->clip = music_;
    source_->Play();
    source_->PlayOneShot(short_);
    source_->PlayOneShot(long_);
    Frames(3);
    // Puts three voices on hold before a fourth starts, so Stop has to end held and sounding
    // voices alike.
    source_->Pause();
    source_->PlayOneShot(short_);
    source_->Stop();
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_FALSE(source_->isPaused());
    EXPECT_EQ(source_->voiceCount(), 0);
    // Adding both counts shows that the output was told to stop the held voices too, not just that
    // the source forgot them.
    EXPECT_EQ(output_->Live(false) + output_->Live(true), 0);
    // Stop is not a pause: the source plays again at once.
    source_->PlayOneShot(short_);
    EXPECT_TRUE(source_->isPlaying());
}

TEST_F(AudioSourceTest, MuteSilencesLiveVoicesWithoutChangingIsPlaying) {
    source_->clip = music_;
    source_->setVolume(0.8f);
    source_->Play();
    source_->PlayOneShot(short_, 0.5f);
    source_->setMute(true);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_EQ(output_->LiveGains(), (Gains{{"music", 0}, {"short", 0}}));
    source_->PlayOneShot(long_);  // started while muted: silent too
    // Muting belongs to the source, so a voice started later gets gain 0 as well.
    EXPECT_EQ(output_->LiveGains().find("long")->second, 0);

    // Half a second ends the short clip and leaves the music and the long one-shot.
    Frames(30);  // muted voices still end on time
    EXPECT_EQ(source_->voiceCount(), 2);
    EXPECT_TRUE(source_->isPlaying());

    source_->setMute(false);
    // The volume of 0.8 was kept through the mute and comes back for both remaining voices, whose
    // own scale is 1.
    EXPECT_EQ(output_->LiveGains(), (Gains{{"long", 800}, {"music", 800}}));
}

TEST_F(AudioSourceTest, VolumeAppliesAtOnceToEveryVoice) {
    source_->clip = music_;
    source_->Play();
    source_->PlayOneShot(short_, 0.5f);
    source_->PlayOneShot(long_, 3.f);  // the voice's gain stops at full
    source_->setVolume(0.5f);
    // Gain is the voice's scale times the source volume, held to 1: 3 x 0.5 is capped at 1, the
    // music gives 1 x 0.5, and the short clip 0.5 x 0.5 = 0.25.
    EXPECT_EQ(output_->LiveGains(), (Gains{{"long", 1000}, {"music", 500}, {"short", 250}}));
    source_->Pause();
    source_->setVolume(0.1f);  // held voices take it too
    // The scale of 3 is kept as given and only the product is limited. 3 x 0.1 gives 0.3 here; a
    // scale cut to 1 at the start would give 0.1.
    EXPECT_EQ(output_->LiveGains(), (Gains{{"long", 300}, {"music", 100}, {"short", 50}}));
    // The volume itself is held to 0..1, so values outside end up at the nearer limit.
    source_->setVolume(7.f);
    EXPECT_FLOAT_EQ(source_->volume(), 1.f);
    source_->setVolume(-1.f);
    EXPECT_FLOAT_EQ(source_->volume(), 0.f);
}

TEST_F(AudioSourceTest, PauseHoldsVoicesAndLaterOneShotsStillSound) {
    source_->clip = music_;  // 2 s
    source_->Play();
    source_->PlayOneShot(long_);
    Frames(30);
    source_->Pause();
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_TRUE(source_->isPaused());
    EXPECT_EQ(output_->Live(true), 2);
    // The source's time is the position of its own clip, which has played 30 frames.
    EXPECT_FLOAT_EQ(source_->time(), 0.5f);

    // Two seconds is longer than either voice had left (1.5 s and 0.5 s), so both would be gone if
    // their clocks ran on.
    Frames(120);  // held voices do not run out
    EXPECT_EQ(source_->voiceCount(), 2);

    // The game pauses its effect source and never resumes it: a one-shot
    // still sounds and the source counts as playing while it does.
    source_->PlayOneShot(short_);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_EQ(output_->Live(false), 1);
    EXPECT_EQ(output_->Live(true), 2);
    Frames(30);
    // Once the one-shot ends only held voices remain, so the source is paused and not playing. The
    // two states are not opposites: both were true while the one-shot sounded.
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_TRUE(source_->isPaused());

    // UnPause resumes the held voices where they were.
    source_->UnPause();
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_EQ(output_->Live(true), 0);
    Frames(29);  // the one-shot had 0.5 s left
    EXPECT_EQ(source_->voiceCount(), 2);
    Frames(1);
    EXPECT_EQ(source_->voiceCount(), 1);
    // 30 of the music's remaining 90 frames have passed since the resume, so it ends on the 60th
    // frame from here.
    Frames(59);  // the music had 1.5 s left
    EXPECT_TRUE(source_->isPlaying());
    Frames(1);
    EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsTheClipAndResumesHeldOneShots) {
    source_->clip = music_;
    source_->Play();
    source_->PlayOneShot(long_);
    Frames(30);
    source_->Pause();
    // Play does two things on a paused source: it starts the clip again from zero and lets the
    // held one-shots go on from where they were.
    source_->Play();
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_FALSE(source_->isPaused());
    EXPECT_FLOAT_EQ(source_->time(), 0.f);
    EXPECT_EQ(source_->voiceCount(), 2) << "the old voice of the clip is replaced, the one-shot kept";
    EXPECT_EQ(output_->Live(false), 2);
    // The one-shot ends after its second half, while the restarted music is only 0.5 s into its 2
    // s.
    Frames(30);  // the one-shot's remaining half second
    EXPECT_EQ(source_->voiceCount(), 1);
}

TEST_F(AudioSourceTest, LoopingClipPlaysUntilStopped) {
    source_->clip = short_;
    source_->loop = true;
    source_->Play();
    EXPECT_TRUE(output_->voices.begin()->second.loop);
    Frames(75);  // 1.25 s: two and a half times round
    EXPECT_TRUE(source_->isPlaying());
    // Time wraps at the clip's length: 1.25 s less two rounds of 0.5 s leaves 0.25 s. The
    // tolerance allows for rounding summed over 75 frames.
    EXPECT_NEAR(source_->time(), 0.25f, 1e-4);
    source_->Stop();
    EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, InactiveOrDisabledSourcesDoNotPlayAndDisablingStops) {
    source_->clip = long_;
    source_->Play();
    source_->PlayOneShot(short_);
    // Disabling ends the voices instead of holding them, unlike Pause.
    source_->setEnabled(false);
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(output_->Live(false), 0);
    {
        LogCapture log;
        source_->PlayOneShot(short_);
        source_->Play();
        EXPECT_FALSE(source_->isPlaying());
        EXPECT_TRUE(log.Contains("PlayOneShot on a source that is not active and enabled is ignored"));
        EXPECT_TRUE(log.Contains("Speaker"));
    }
    source_->setEnabled(true);
    // The component is enabled again here, so the inactive object alone must keep it from playing.
    source_->gameObject().SetActive(false);
    source_->Play();
    EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsTheClipWhenTheSourceBecomesActive) {
    GameObject* go = world_->CreateGameObject("Music");
    // The object is switched off before the components are added, which leaves time to set `clip`
    // and `playOnAwake` before activation reads them.
    go->SetActive(false);
    auto* music = go->AddComponent<AudioSource>();
    music->clip = music_;
    auto* quiet = go->AddComponent<AudioSource>();
    quiet->clip = music_;
    quiet->playOnAwake = false;
    go->SetActive(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(AudioSourceTest, DestroyingTheObjectStopsItsVoices) {
    source_->PlayOneShot(long_);
    world_->Destroy(&source_->gameObject());
    // `source_` belonged to the destroyed object, so nothing below goes through it; the checks ask
    // the output and the system instead.
    Frames(1);
    EXPECT_EQ(output_->Live(false), 0);
    EXPECT_EQ(AudioSystem::Of(*world_).sourceCount(), 0u);
}

TEST_F(AudioSourceTest, HeadlessWorldOpensNoDeviceAndKeepsTheSameState) {
    // A second world with no recorder put in, so it shows what a headless world has by itself: no
    // output at all.
    World headless;
    ASSERT_EQ(AudioSystem::Of(headless).output(), nullptr);
    AudioSource* s = headless.CreateGameObject("Sfx")->AddComponent<AudioSource>();
    s->PlayOneShot(short_);
    s->PlayOneShot(long_);
    for (int i = 0; i < 30; ++i) headless.Tick(kFrame);
    // After 0.5 s the short voice is over and the long one remains; another 30 frames bring that
    // to its 1 s end. The voice logic needs no output for this.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->voiceCount(), 1);
    for (int i = 0; i < 30; ++i) headless.Tick(kFrame);
    EXPECT_FALSE(s->isPlaying());
    // Makes the fixture's world current again before `headless` is destroyed at the end of the
    // body.
    world_->makeCurrent();
}

TEST_F(AudioSourceTest, SceneDataNamesBakedClipsAndReportsMissingOnes) {
    const std::string scene = R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "fields": {"clip": "audio/menu_loop.ogg", "volume": 0.8, "loop": true}}]}]})";
    SceneLoadResult loaded = SceneLoader::LoadText(scene, "music.json", *world_, {});
    ASSERT_TRUE(loaded) << loaded.errors.front().what();
    auto* music = loaded.roots.at(0)->GetComponent<AudioSource>();
    ASSERT_TRUE(music->clip);
    EXPECT_EQ(music->clip->assetName, "audio/menu_loop.ogg");
    EXPECT_TRUE(music->isPlaying()) << "playOnAwake";
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
    // The very first gain already has the scene's volume in it, so the fields were applied before
    // the source began to play.
    EXPECT_EQ(output_->LiveGains(), (Gains{{"audio/menu_loop.ogg", 800}}));

    const std::string broken = R"({"objects": [{"name": "Sfx", "components": [
        {"type": "AudioSource", "fields": {"clip": "audio/nothing.wav"}}]}]})";
    SceneLoadResult bad = SceneLoader::LoadText(broken, "sfx.json", *world_, {});
    // A missing clip fails the load as a whole, and checking that first guarantees there is an
    // error to read.
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.errors.front().what().find("audio clip 'audio/nothing.wav' not found"), std::string::npos)
        << bad.errors.front().what();
}

// --- the mixer device (SDL's dummy driver under CTest) ---------------------------

class MixerTest : public ::testing::Test {
protected:
    // The last argument of `setenv` is 0, so a driver already chosen in the environment is kept.
    void SetUp() override {
        // Tests never sound on the machine's speakers: SDL's dummy driver
        // plays in real time into nothing.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        wasHeadless_ = Application::isHeadless;
        Application::isHeadless = false;
    }
    void TearDown() override { Application::isHeadless = wasHeadless_; }
    bool wasHeadless_ = false;
};

TEST_F(MixerTest, WindowedWorldMirrorsVoicesOnMixerChannels) {
    World world;
    // The cast gives null both when there is no output and when it is of another kind, so the
    // assertion covers both.
    auto device = std::dynamic_pointer_cast<MixerOutput>(AudioSystem::Of(world).output());
    ASSERT_TRUE(device) << "SDL's dummy driver opens everywhere";
    AudioSource* s = world.CreateGameObject("Sfx")->AddComponent<AudioSource>();
    // Long clips, so the device's own clock cannot finish them during the test.
    auto a = ToneClip(20, "a", 22050), b = ToneClip(20, "b", 22050);
    s->PlayOneShot(a);
    s->PlayOneShot(b, 0.5f);
    // Channel -1 asks SDL_mixer for a count over all channels, and paused channels are included in
    // it.
    EXPECT_EQ(Mix_Playing(-1), 2);
    s->setVolume(0.5f);
    std::vector<int> volumes;
    // A volume of -1 only reads the channel's setting and does not change it.
    for (int c = 0; c < MixerOutput::kChannels; ++c)
        if (Mix_Playing(c)) volumes.push_back(Mix_Volume(c, -1));
    // SDL_mixer's full volume is 128: 128 x 1 x 0.5 = 64 for the first clip and 128 x 0.5 x 0.5 =
    // 32 for the second. The list is in channel order, so the first voice must hold the lower
    // channel.
    EXPECT_EQ(volumes, (std::vector<int>{64, 32}));
    s->Pause();
    EXPECT_EQ(Mix_Paused(-1), 2);
    s->PlayOneShot(a);
    EXPECT_EQ(Mix_Playing(-1), 3) << "a held voice keeps its channel";
    EXPECT_EQ(Mix_Paused(-1), 2);
    s->setMute(true);
    // Held channels count as playing, so this covers the two paused voices as well as the sounding
    // one.
    for (int c = 0; c < MixerOutput::kChannels; ++c)
        if (Mix_Playing(c)) {
            EXPECT_EQ(Mix_Volume(c, -1), 0);
        }
    s->Stop();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerTest, OggClipsDecodeOnTheDevice) {
    World world;
    auto device = std::dynamic_pointer_cast<MixerOutput>(AudioSystem::Of(world).output());
    ASSERT_TRUE(device);
    const std::vector<float> tone = testkit::ToneSamples(44100, 0.3f, 0.05);
    std::vector<uint8_t> ogg;
    std::string error;
    ASSERT_TRUE(soundgen::EncodeOggVorbis(tone, 44100, 0.4f, ogg, error)) << error;
    auto clip = AudioClip::FromMemory(ogg, "tone.ogg", error);
    ASSERT_TRUE(clip) << error;
    // Capturing starts before Play, so a decoding error logged while the voice starts would be
    // seen.
    LogCapture log;
    AudioSource* s = world.CreateGameObject("Music")->AddComponent<AudioSource>();
    s->clip = clip;
    s->Play();
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_FALSE(log.ContainsError("cannot decode"));
}

TEST_F(MixerTest, NoDeviceIsLoggedAndTheWorldRunsSilent) {
    // The driver name matters only when a device is opened. A device still held from before would
    // hide the failure this test wants.
    ASSERT_EQ(MixerOutput::Current(), nullptr) << "an earlier test kept the device open";
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied, because changing the variable may invalidate the pointer returned by `getenv`.
    const std::string saved = old ? old : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The inner block ends the world and the log capture before the driver setting is put
        // back.
        LogCapture log;
        World world;
        AudioSource* s = world.CreateGameObject("Sfx")->AddComponent<AudioSource>();
        EXPECT_EQ(AudioSystem::Of(world).output(), nullptr);
        EXPECT_TRUE(log.ContainsError("the game runs silent"));
        s->PlayOneShot(ToneClip(0.5, "beep"));
        // The voice still lasts exactly 30 frames, so game logic waiting for a sound works without
        // a device.
        for (int i = 0; i < 29; ++i) world.Tick(kFrame);
        EXPECT_TRUE(s->isPlaying());
        world.Tick(kFrame);
        EXPECT_FALSE(s->isPlaying());
    }
    if (old) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
