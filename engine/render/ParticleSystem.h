// A small particle emitter for bursts and ambient effects, drawn as one
// renderer in the sorted world. Particles are sprites (or plain squares)
// with a start speed, size, rotation and colour picked per particle, aged
// over a lifetime with gravity and colour/size curves over their life.
//
// Scene data (fields of "ParticleSystem", besides "sortingOrder" and
// "maskInteraction"):
//   "main":     duration, loop, playOnAwake, startDelay, startLifetime,
//               startSpeed, startSize, startRotation, startColor,
//               gravityModifier, simulationSpace ("Local"/"World"),
//               simulationSpeed, maxParticles
//   "emission": enabled, rateOverTime, bursts [{time, count, cycles, interval}]
//   "shape":    enabled, shape ("Point"/"Circle"/"Cone"), radius, angle, arc,
//               emitFromEdge, randomDirection
//   "colorOverLifetime": enabled, keys [{time, color}]   (times 0..1 of life)
//   "sizeOverLifetime":  enabled, keys [{time, value}]
//   "rotationOverLifetime": enabled, angularVelocity (degrees per second)
//   "sprite", "blendMode" ("Alpha"/"Additive"/"Multiply")
// Ranges ("startSpeed": 3 or [2, 5]; "startColor": "#FFCC00" or
// ["#FFCC00", "#FF6600"]) give each particle a random value between the two.
//
// It simulates on scaled game time in the Render phase before drawing, so
// nothing moves at time scale 0. Enabling it plays it when playOnAwake is
// set; disabling it (or deactivating its object) stops it and clears its
// particles.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace eng {

class World;

// A value per particle: a constant (min == max) or random between the two.
struct MinMaxFloat {
    float min = 0, max = 0;
    constexpr MinMaxFloat() = default;
    constexpr MinMaxFloat(float v) : min(v), max(v) {}  // NOLINT: a constant reads like a plain number
    constexpr MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
    float Sample() const;  // uses the engine's Random
    bool operator==(const MinMaxFloat&) const = default;
};

struct MinMaxColor {
    Color min = Color::white(), max = Color::white();
    constexpr MinMaxColor() = default;
    constexpr MinMaxColor(Color c) : min(c), max(c) {}  // NOLINT
    constexpr MinMaxColor(Color lo, Color hi) : min(lo), max(hi) {}
    Color Sample() const;  // one random blend of the two colours
    bool operator==(const MinMaxColor&) const = default;
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShapeType { Point, Circle, Cone };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleBlendMode { Alpha, Additive, Multiply };  // how particles mix with what lies beneath

struct ParticleBurst {
    ENG_RECORD(ParticleBurst)
    float time = 0;      // seconds into each cycle of the system
    int count = 10;      // particles per firing
    int cycles = 1;      // firings
    float interval = 0.01f;  // seconds between firings
};

struct ParticleColorKey {
    ENG_RECORD(ParticleColorKey)
    float time = 0;  // 0..1 of the particle's life
    Color color = Color::white();
};

struct ParticleFloatKey {
    ENG_RECORD(ParticleFloatKey)
    float time = 0;  // 0..1 of the particle's life
    float value = 1;
};

struct ParticleMainModule {
    ENG_RECORD(ParticleMainModule)
    float duration = 5;  // seconds of one cycle of emission
    bool loop = true;
    bool playOnAwake = true;  // play each time it is enabled
    float startDelay = 0;     // seconds between Play and the first emission
    MinMaxFloat startLifetime = 5;
    MinMaxFloat startSpeed = 5;     // world units per second
    MinMaxFloat startSize = 1;      // world units (the sprite's longer side)
    MinMaxFloat startRotation = 0;  // degrees, counter-clockwise
    MinMaxColor startColor;
    float gravityModifier = 0;      // times 9.81 units/s^2 downwards
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    float simulationSpeed = 1;
    int maxParticles = 1000;
};

struct ParticleEmissionModule {
    ENG_RECORD(ParticleEmissionModule)
    bool enabled = true;
    float rateOverTime = 10;  // particles per second
    std::vector<ParticleBurst> bursts;
};

struct ParticleShapeModule {
    ENG_RECORD(ParticleShapeModule)
    bool enabled = true;
    ParticleShapeType shape = ParticleShapeType::Cone;
    float radius = 1;     // Circle: its radius; Cone: half the width of its base
    float angle = 25;     // Cone: degrees between its axis (local up) and its edge
    float arc = 360;      // Circle: degrees of the circle used, counter-clockwise from local right
    bool emitFromEdge = false;     // Circle: on the rim instead of inside
    bool randomDirection = false;  // any direction instead of the shape's
};

struct ParticleColorOverLifetimeModule {
    ENG_RECORD(ParticleColorOverLifetimeModule)
    bool enabled = false;
    std::vector<ParticleColorKey> keys;  // multiplies the start colour
};

struct ParticleSizeOverLifetimeModule {
    ENG_RECORD(ParticleSizeOverLifetimeModule)
    bool enabled = false;
    std::vector<ParticleFloatKey> keys;  // multiplies the start size
};

struct ParticleRotationOverLifetimeModule {
    ENG_RECORD(ParticleRotationOverLifetimeModule)
    bool enabled = false;
    MinMaxFloat angularVelocity = 45;  // degrees per second, counter-clockwise
};

class ParticleSystem : public Renderer {
    ENG_CLASS(ParticleSystem, Renderer)
public:
    struct Particle {
        Vec3 position;  // in the simulation space
        Vec3 velocity;
        float rotation = 0;         // degrees
        float angularVelocity = 0;  // degrees per second
        float startSize = 1;
        Color startColor = Color::white();
        float startLifetime = 1;
        float age = 0;
        float normalizedAge() const { return startLifetime > 0 ? age / startLifetime : 1; }
    };

    ParticleMainModule main;
    ParticleEmissionModule emission;
    ParticleShapeModule shape;
    ParticleColorOverLifetimeModule colorOverLifetime;
    ParticleSizeOverLifetimeModule sizeOverLifetime;
    ParticleRotationOverLifetimeModule rotationOverLifetime;
    std::shared_ptr<Sprite> sprite;  // null: plain squares
    ParticleBlendMode blendMode = ParticleBlendMode::Alpha;

    ParticleSystem() = default;
    ~ParticleSystem() override;

    // Starts emitting from the beginning of a cycle (after startDelay); does
    // nothing while it already plays. Only while active and enabled.
    void Play(bool withChildren = true);
    // Ends emission; the particles alive live on unless told to clear.
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    // Removes every particle at once; emission goes on if it was playing.
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Advances the simulation by `seconds` of game time (the engine calls this
    // every frame with the frame's scaled delta).
    void Simulate(float seconds);

    // Playing: emitting, or a finished one-shot whose particles still live.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && !emissionDone_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    // Emitting or with live particles (children's included).
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }
    std::span<const Particle> particles() const { return particles_; }

    Bounds bounds() const override;
    void Draw(DrawList& list) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The reflected forms (scene bindings, delayed calls): with children,
    // stopping keeps the live particles.
    void PlayFromScene() { Play(); }
    void StopFromScene() { Stop(); }
    void ClearFromScene() { Clear(); }
    template <class F> void ForSelfAndChildren(bool withChildren, F&& fn);
    void EmitAt(float preAge);
    void Age(Particle& p, float dt, Vec3 gravity) const;
    Vec3 GravityInSimulationSpace() const;
    Color ColorAt(const Particle& p) const;
    float SizeAt(const Particle& p) const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emissionDone_ = false;
    float time_ = 0;         // into the current cycle
    float delayLeft_ = 0;    // of startDelay
    double rateCarry_ = 0;   // fraction of a particle owed by the rate
    World* world_ = nullptr; // where it is stepped, from Awake on
};

// Custom JSON forms: a number or [min, max]; a colour or [colour, colour].
template <>
struct ValueTraits<MinMaxFloat> {
    static bool FromJson(const Json& j, MinMaxFloat& out, std::string& error);
    static void ToJson(const MinMaxFloat& v, Json& j);
};
template <>
struct ValueTraits<MinMaxColor> {
    static bool FromJson(const Json& j, MinMaxColor& out, std::string& error);
    static void ToJson(const MinMaxColor& v, Json& j);
};

}  // namespace eng

ENG_ENUM(eng::ParticleSimulationSpace, Local, World)
ENG_ENUM(eng::ParticleShapeType, Point, Circle, Cone)
ENG_ENUM(eng::ParticleStopBehavior, StopEmitting, StopEmittingAndClear)
ENG_ENUM(eng::ParticleBlendMode, Alpha, Additive, Multiply)
