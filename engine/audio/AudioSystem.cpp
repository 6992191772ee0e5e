// Per-world audio: the system in the world's context, the device choice and
// the frame hook.

#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerOutput.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

namespace {

// Finished voices are retired early in the frame, after input and before
// Update, so scripts see this frame's state in their own bookkeeping too.
constexpr int kHookOrder = 100;

}  // namespace

AudioSystem* AudioSystem::Find(const World& world) { return world.context().find<AudioSystem>(); }

AudioSystem& AudioSystem::Of(World& world) {
    if (AudioSystem* s = Find(world)) return *s;
    return world.context().emplace<AudioSystem>(world);
}

AudioSystem::AudioSystem(World& world) : world_(world) {
    hookId_ = world_.AddHook(FramePhase::Input, [this] { RetireFinished(); }, kHookOrder);
    if (Application::isHeadless) return;  // headless runs never touch the sound device
    std::string error;
    output_ = MixerOutput::Acquire(error);
    if (!output_) Debug::LogError("Audio: " + error + "; the game runs silent");
}

AudioSystem::~AudioSystem() {
    world_.RemoveHook(hookId_);
    // Sources untrack themselves when disabled; any left now belong to a
    // world being torn down and must not call back.
    for (AudioSource* s : sources_) s->system_.reset();
}

void AudioSystem::Track(AudioSource& s) {
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
    s.system_ = weak_from_this();
}

void AudioSystem::Untrack(AudioSource& s) {
    auto it = std::find(sources_.begin(), sources_.end(), &s);
    if (it != sources_.end()) {
        *it = sources_.back();
        sources_.pop_back();
    }
    s.system_.reset();
}

void AudioSystem::RetireFinished() {
    for (std::size_t i = 0; i < sources_.size(); ++i) sources_[i]->RetireFinished();
}

}  // namespace eng
