// The audio of one world: the sources that are active and enabled, the
// output their voices sound on, and a frame hook that retires voices whose
// time on the real clock is up. Made on first use and kept in the world's
// context as long as the world. In windowed runs it opens the mixer device;
// headless runs (Application::isHeadless) open none. A device that cannot be
// opened is logged and the world runs silent with the same logical state.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace eng {

class AudioSource;
class World;

class AudioSystem : public std::enable_shared_from_this<AudioSystem> {
public:
    static AudioSystem& Of(World& world);
    // The world's system if it has one.
    static AudioSystem* Find(const World& world);

    explicit AudioSystem(World& world);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    World& world() const { return world_; }
    // Null in a silent world. Voices keep the output they started on.
    const std::shared_ptr<AudioOutput>& output() const { return output_; }
    void setOutput(std::shared_ptr<AudioOutput> output) { output_ = std::move(output); }

    // Sources with voices are asked to drop the finished ones (the frame hook).
    void RetireFinished();
    std::size_t sourceCount() const { return sources_.size(); }

private:
    friend class AudioSource;
    void Track(AudioSource& s);
    void Untrack(AudioSource& s);

    World& world_;
    int hookId_ = 0;
    std::shared_ptr<AudioOutput> output_;
    std::vector<AudioSource*> sources_;
};

}  // namespace eng
