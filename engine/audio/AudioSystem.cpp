// Per-world audio: the registry of systems, the device choice and the
// frame hook.

#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <unordered_map>

#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerOutput.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

namespace {

// A world's system lives inside its frame hook, so it goes with the world;
// this table only finds it. An expired entry belongs to a world that is gone
// (a new world may have its address).
std::unordered_map<const World*, std::weak_ptr<AudioSystem>>& Registry() {
    static std::unordered_map<const World*, std::weak_ptr<AudioSystem>> table;
    return table;
}

// Finished voices are retired early in the frame, after input and before
// Update, so scripts see this frame's state in their own bookkeeping too.
constexpr int kHookOrder = 100;

}  // namespace

AudioSystem* AudioSystem::Find(const World& world) {
    auto& table = Registry();
    auto it = table.find(&world);
    if (it == table.end()) return nullptr;
    return it->second.lock().get();  // the hook still holds it while the world lives
}

AudioSystem& AudioSystem::Of(World& world) {
    if (AudioSystem* s = Find(world)) return *s;
    auto& table = Registry();
    std::erase_if(table, [](const auto& entry) { return entry.second.expired(); });
    auto system = std::make_shared<AudioSystem>(world);
    table[&world] = system;
    world.AddHook(FramePhase::Input, [system] { system->RetireFinished(); }, kHookOrder);
    return *system;
}

AudioSystem::AudioSystem(World& world) : world_(world) {
    if (Application::isHeadless) return;  // headless runs never touch the sound device
    std::string error;
    output_ = MixerOutput::Acquire(error);
    if (!output_) Debug::LogError("Audio: " + error + "; the game runs silent");
}

AudioSystem::~AudioSystem() {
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
