/*
 * Steps a world's particle systems once per frame and turns their live particles into quads. Awake
 * puts a system on a per-world list, whose Render hook passes the scaled delta to Simulate.
 * Simulate ages and removes the old particles first, then emits new ones through EmitAt, which
 * ages them by the part of the step they have already lived. Draw and bounds read the same
 * particle vector and evaluate the colour and size curves from each particle's age. Playback rests
 * on two flags: playing_ with emissionDone_ means a one-shot whose last particles are still living
 * out.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/Serialize.h"

namespace eng {

namespace {

constexpr float kGravity = 9.81f;          // units per second squared, downwards
constexpr float kMinDuration = 0.01f;      // shorter cycles are treated as this long
constexpr int kMaxCyclesPerStep = 1000;    // bounds the work of one step of a very short loop
constexpr int kParticleLimit = 100000;     // what maxParticles may ask for
constexpr int kSimulationHookOrder = -100; // in the Render phase, before the frame is drawn

// Every world with particle systems gets one Render-phase hook that steps
// them all, in the order they woke. It lives in the world's context while the
// world has particle systems.
struct WorldParticles {
    World& world;
    int hook = 0;
    std::vector<ParticleSystem*> systems;
    explicit WorldParticles(World& w) : world(w) {
        hook = w.AddHook(FramePhase::Render, [&w] {
            if (auto e = w.context().share<WorldParticles>()) e->Step();  // held: a step may end the last system
        }, kSimulationHookOrder);
    }
    // The hook lives exactly as long as this object. A copy would remove the same hook a second
    // time, so copying is deleted.
    ~WorldParticles() { world.RemoveHook(hook); }
    WorldParticles(const WorldParticles&) = delete;
    WorldParticles& operator=(const WorldParticles&) = delete;

    void Step() {
        const float dt = world.clock().deltaTime;  // the frame's scaled delta: 0 at time scale 0
        // Indexing and rereading size() stay valid if the vector grows during a step, where an
        // iterator could dangle.
        for (std::size_t i = 0; i < systems.size(); ++i)
            if (systems[i]->isActiveAndEnabled()) systems[i]->Simulate(dt);
    }
};

// Does not look for duplicates. Awake calls it only while world_ is null, so a system is listed
// once and stepped once per frame.
void Register(World& w, ParticleSystem* ps) { w.context().get<WorldParticles>().systems.push_back(ps); }

// Erasing the context entry with the last system lets its destructor take the hook away. If that
// happens during a step, the shared pointer held by the hook keeps the list alive until Step
// returns.
void Unregister(World& w, ParticleSystem* ps) {
    auto* e = w.context().find<WorldParticles>();
    if (!e) return;
    std::erase(e->systems, ps);
    if (e->systems.empty()) w.context().erase<WorldParticles>();
}

// Positive degrees turn counter-clockwise: {0, 1} by 90 gives {-1, 0}.
Vec2 Rotated(Vec2 v, float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Piecewise linear through keys sorted by time; flat beyond the ends.
template <class Key, class V, class Get, class Lerp>
V EvaluateKeys(const std::vector<Key>& keys, float t, V none, Get get, Lerp lerp) {
    // Callers pass a neutral factor as `none` (white, or 1), so an enabled curve without keys
    // leaves the start value as it is.
    if (keys.empty()) return none;
    if (t <= keys.front().time) return get(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            // Keys at 0.2 and 0.6 with t = 0.3 give f = 0.1 / 0.4 = 0.25. Two keys with the same
            // time make a jump: that moment still takes the earlier key, anything later starts
            // from the second.
            const float f = span > 0 ? (t - keys[i - 1].time) / span : 1;
            return lerp(get(keys[i - 1]), get(keys[i]), f);
        }
    }
    return get(keys.back());
}

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

// --- ranges ---------------------------------------------------------------------

float MinMaxFloat::Sample() const { return min == max ? min : Random::Range(min, max); }

// One random number drives all the channels, so the result lies on the straight blend between the
// two colours. An equal pair returns before drawing a number, so constants do not advance the
// random sequence.
Color MinMaxColor::Sample() const { return min == max ? min : Color::Lerp(min, max, Random::value()); }

bool ValueTraits<MinMaxFloat>::FromJson(const Json& j, MinMaxFloat& out, std::string& error) {
    if (j.is_number()) {
        out = MinMaxFloat(j.get<float>());
        return true;
    }
    // The order of the pair is not checked: [5, 2] is stored with min 5 and max 2, so code that
    // tests limits has to look at both ends.
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        out = MinMaxFloat(j[0].get<float>(), j[1].get<float>());
        return true;
    }
    error = "expected a number or [min, max], found " + j.dump();
    return false;
}

// An equal pair is written in the short form, so [3, 3] comes back out as 3.
void ValueTraits<MinMaxFloat>::ToJson(const MinMaxFloat& v, Json& j) {
    if (v.min == v.max) j = v.min;
    else j = Json::array({v.min, v.max});
}

bool ValueTraits<MinMaxColor>::FromJson(const Json& j, MinMaxColor& out, std::string& error) {
    auto readColor = [&](const Json& c, Color& dst) {
        ReadContext ctx;
        if (ReadValue(ValueTypeOf<Color>(), c, &dst, ctx)) return true;
        error = ctx.errors.empty() ? "expected a colour" : ctx.errors.front().message;
        return false;
    };
    // Two colours: ["#FF0000", "#FFFF00"] or [[1, 0, 0], [1, 1, 0]].
    if (j.is_array() && j.size() == 2 && (j[0].is_string() || j[0].is_array())) {
        // Both ends are read into locals, so a bad second colour leaves `out` untouched. Arrays of
        // numbers such as [1, 0, 0] do not enter this branch; they are read as a single colour
        // below.
        Color a, b;
        if (!readColor(j[0], a) || !readColor(j[1], b)) {
            error = "in a colour range [from, to]: " + error;
            return false;
        }
        out = MinMaxColor(a, b);
        return true;
    }
    Color c;
    if (!readColor(j, c)) {
        error = "expected a colour or [colour, colour]: " + error;
        return false;
    }
    out = MinMaxColor(c);
    return true;
}

void ValueTraits<MinMaxColor>::ToJson(const MinMaxColor& v, Json& j) {
    const Json a = WriteValue(ValueTypeOf<Color>(), &v.min);
    if (v.min == v.max) j = a;
    else j = Json::array({a, WriteValue(ValueTypeOf<Color>(), &v.max)});
}

// --- reflection -------------------------------------------------------------------

ENG_REFLECT(ParticleBurst) {
    r.field("time", &ParticleBurst::time).min(0);
    r.field("count", &ParticleBurst::count).range(0, kParticleLimit);
    r.field("cycles", &ParticleBurst::cycles).min(1);
    // Has no limit here, because the interval matters only with several cycles; the validator of
    // ParticleSystem checks the two together.
    r.field("interval", &ParticleBurst::interval);
}

ENG_REFLECT(ParticleColorKey) {
    r.field("time", &ParticleColorKey::time).range(0, 1);  // a fraction of the life
    r.field("color", &ParticleColorKey::color);
}

ENG_REFLECT(ParticleFloatKey) {
    r.field("time", &ParticleFloatKey::time).range(0, 1);  // a fraction of the life
    r.field("value", &ParticleFloatKey::value);
}

ENG_REFLECT(ParticleMainModule) {
    r.field("duration", &ParticleMainModule::duration).min(kMinDuration);  // seconds
    r.field("loop", &ParticleMainModule::loop);
    r.field("playOnAwake", &ParticleMainModule::playOnAwake);
    r.field("startDelay", &ParticleMainModule::startDelay).min(0);
    // Lifetime and size carry no limit here; the validator of ParticleSystem checks both ends of
    // those pairs.
    r.field("startLifetime", &ParticleMainModule::startLifetime);
    r.field("startSpeed", &ParticleMainModule::startSpeed);
    r.field("startSize", &ParticleMainModule::startSize);
    r.field("startRotation", &ParticleMainModule::startRotation);
    r.field("startColor", &ParticleMainModule::startColor);
    r.field("gravityModifier", &ParticleMainModule::gravityModifier);
    r.field("simulationSpace", &ParticleMainModule::simulationSpace);
    r.field("simulationSpeed", &ParticleMainModule::simulationSpeed).min(0);
    r.field("maxParticles", &ParticleMainModule::maxParticles).range(0, kParticleLimit);
}

ENG_REFLECT(ParticleEmissionModule) {
    r.field("enabled", &ParticleEmissionModule::enabled);
    r.field("rateOverTime", &ParticleEmissionModule::rateOverTime).min(0);
    r.field("bursts", &ParticleEmissionModule::bursts);
}

ENG_REFLECT(ParticleShapeModule) {
    r.field("enabled", &ParticleShapeModule::enabled);
    r.field("shape", &ParticleShapeModule::shape);
    r.field("radius", &ParticleShapeModule::radius).min(0);
    r.field("angle", &ParticleShapeModule::angle).range(0, 180);  // degrees
    r.field("arc", &ParticleShapeModule::arc).above(0).max(360);  // degrees
    r.field("emitFromEdge", &ParticleShapeModule::emitFromEdge);
    r.field("randomDirection", &ParticleShapeModule::randomDirection);
}

ENG_REFLECT(ParticleColorOverLifetimeModule) {
    r.field("enabled", &ParticleColorOverLifetimeModule::enabled);
    r.field("keys", &ParticleColorOverLifetimeModule::keys);
}

ENG_REFLECT(ParticleSizeOverLifetimeModule) {
    r.field("enabled", &ParticleSizeOverLifetimeModule::enabled);
    r.field("keys", &ParticleSizeOverLifetimeModule::keys);
}

ENG_REFLECT(ParticleRotationOverLifetimeModule) {
    r.field("enabled", &ParticleRotationOverLifetimeModule::enabled);
    r.field("angularVelocity", &ParticleRotationOverLifetimeModule::angularVelocity);
}

ENG_REFLECT(ParticleSystem) {
    r.field("main", &ParticleSystem::main);
    r.field("emission", &ParticleSystem::emission);
    r.field("shape", &ParticleSystem::shape);
    r.field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    r.field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    r.field("rotationOverLifetime", &ParticleSystem::rotationOverLifetime);
    r.field("sprite", &ParticleSystem::sprite);
    r.field("blendMode", &ParticleSystem::blendMode);
    r.readonly("isPlaying", &ParticleSystem::isPlaying);
    r.readonly("particleCount", &ParticleSystem::particleCount);
    // A member pointer cannot carry default arguments, so these three names are bound to the
    // parameterless wrappers, which call the public methods with their defaults.
    r.method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::PlayFromScene));
    r.method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::StopFromScene));
    r.method("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::ClearFromScene));
    r.method("Emit", &ParticleSystem::Emit);
    r.validator([](const ParticleSystem& ps, const auto& report) {
        const ParticleMainModule& m = ps.main;
        auto range = [&](const char* field, MinMaxFloat v, bool positive) {
            if (positive ? (v.min <= 0 || v.max <= 0) : (v.min < 0 || v.max < 0))
                report(field, positive ? "must be greater than 0" : "must not be negative");
        };
        range("main.startLifetime", m.startLifetime, true);
        range("main.startSize", m.startSize, false);
        for (std::size_t i = 0; i < ps.emission.bursts.size(); ++i) {
            const ParticleBurst& b = ps.emission.bursts[i];
            const std::string at = "emission.bursts[" + std::to_string(i) + "]";
            // With an interval of 0 all the cycles would fire at the same moment. The negated
            // comparison also reports NaN.
            if (b.cycles > 1 && !(b.interval > 0)) report(at + ".interval", "must be greater than 0 with several cycles");
        }
        // A key outside 0..1 is reported by its time's range alone.
        auto keyTimes = [&](const char* field, const auto& keys) {
            // EvaluateKeys stops at the first key that is not before t, so it relies on this
            // order. With times 0, 0.8, 0.3 the last key would be ignored up to 0.8 and then
            // appear as the final value.
            for (std::size_t i = 1; i < keys.size(); ++i) {
                const bool inRange = keys[i].time >= 0 && keys[i].time <= 1;
                if (inRange && keys[i].time < keys[i - 1].time)
                    report(std::string(field) + "[" + std::to_string(i) + "].time", "keys must be in time order");
            }
        };
        keyTimes("colorOverLifetime.keys", ps.colorOverLifetime.keys);
        keyTimes("sizeOverLifetime.keys", ps.sizeOverLifetime.keys);
    });
}

// --- lifecycle ----------------------------------------------------------------------

ParticleSystem::~ParticleSystem() {
    // world_ is null when Awake never ran, and then there is nothing to undo. Otherwise the world
    // must still exist here, as its list is reached through this pointer.
    if (world_) Unregister(*world_, this);
}

void ParticleSystem::Awake() {
    if (!world_) {
        world_ = &gameObject().world();
        Register(*world_, this);
    }
}

void ParticleSystem::OnEnable() {
    // Starts this system alone; a child system decides by its own playOnAwake when it is enabled
    // itself.
    if (main.playOnAwake) Play(false);
}

// Stopping here also matters for the next enable: Play returns early on a system that is still
// emitting, so without it the cycle would not start afresh.
void ParticleSystem::OnDisable() { Stop(false, ParticleStopBehavior::StopEmittingAndClear); }

// --- control --------------------------------------------------------------------------

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& fn) {
    // An unattached system has no game object to search for children, so the action falls back to
    // the system itself.
    if (!withChildren || !attached()) {
        fn(*this);
        return;
    }
    // Self first (it is the first one found), then the descendants in hierarchy order.
    for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true)) fn(*ps);
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        // A one-shot that has finished emitting passes this test even while its particles live, so
        // Play can start a new cycle on top of the old particles. The active check is made per
        // system, so one disabled child does not hold back the others.
        if (!ps.isActiveAndEnabled() || ps.isEmitting()) return;
        ps.playing_ = true;
        ps.emissionDone_ = false;
        ps.time_ = 0;
        ps.delayLeft_ = std::max(0.f, ps.main.startDelay);
        ps.rateCarry_ = 0;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) {
        // isPlaying turns false at once, even with particles left. Simulate goes on ageing those,
        // and isStopped becomes true when the last one is gone.
        ps.playing_ = false;
        ps.emissionDone_ = true;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps.particles_.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        ps.particles_.clear();
        if (ps.playing_ && ps.emissionDone_) ps.playing_ = false;  // a finished one-shot has nothing left
    });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (isEmitting() || !particles_.empty()) return true;
    if (!withChildren || !attached()) return false;
    for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true))
        if (ps != this && (ps->isEmitting() || ps->particleCount() > 0)) return true;
    return false;
}

void ParticleSystem::Emit(int count) {
    const int cap = std::clamp(main.maxParticles, 0, kParticleLimit);
    // `i` counts attempts, not particles. EmitAt adds nothing when the sampled lifetime is
    // unusable, and the loop still ends after `count` tries.
    for (int i = 0; i < count && particleCount() < cap; ++i) EmitAt(0);
}

// --- simulation ---------------------------------------------------------------------

Vec3 ParticleSystem::GravityInSimulationSpace() const {
    // Local particles are moved in the emitter's axes, so world-down has to be turned into them.
    // For an emitter turned 90 degrees counter-clockwise and a modifier of 1, gravity becomes
    // {-9.81, 0, 0}, which still falls down the screen.
    const Vec3 g{0, -kGravity * main.gravityModifier, 0};
    if (main.simulationSpace == ParticleSimulationSpace::World || !attached()) return g;
    return transform().InverseTransformDirection(g);
}

void ParticleSystem::Age(Particle& p, float dt, Vec3 gravity) const {
    p.age += dt;
    // Half the change of velocity before moving, half after: exact for
    // constant gravity whatever the frame length.
    p.velocity += gravity * (dt * 0.5f);
    // From rest with gravity -10 and dt = 1: velocity -5, position -5, then velocity -10. Ten
    // steps of 0.1 end at the same place, apart from rounding.
    p.position += p.velocity * dt;
    p.velocity += gravity * (dt * 0.5f);
    p.rotation += p.angularVelocity * dt;
}

// Adds one particle born `preAge` seconds before the end of the current step. The cap is tested
// here as well as in the callers' loops, and the clamp covers a maxParticles set from code outside
// the reflected range.
void ParticleSystem::EmitAt(float preAge) {
    const int cap = std::clamp(main.maxParticles, 0, kParticleLimit);
    if (particleCount() >= cap) return;
    Particle p;
    // Where and which way, in the emitter's local space (up is its +y).
    Vec2 pos{0, 0}, dir{0, 1};
    if (shape.enabled) {
        const float radius = std::max(0.f, shape.radius);
        switch (shape.shape) {
            case ParticleShapeType::Point: break;
            case ParticleShapeType::Cone: {
                // Across the base; the edges of the base lean out by the full angle.
                const float u = Random::Range(-1.f, 1.f);
                pos = {u * radius, 0};
                // At the right edge (u = 1) with radius 1 and angle 25, the particle starts at {1,
                // 0} and heads for about {0.42, 0.91}. At u = 0 it goes straight up. The minus
                // sign is needed because positive angles turn left.
                dir = Rotated({0, 1}, -u * std::clamp(shape.angle, 0.f, 180.f));
                if (radius <= 0) dir = Rotated({0, 1}, Random::Range(-1.f, 1.f) * std::clamp(shape.angle, 0.f, 180.f));
                break;
            }
            case ParticleShapeType::Circle: {
                const float a = Random::Range(0.f, std::clamp(shape.arc, 0.f, 360.f)) * Mathf::Deg2Rad;
                // The square root spreads particles evenly over the area. The inner half of the
                // radius holds a quarter of the disc, and a random value of 0.25 gives exactly
                // half the radius; without the root they would crowd the centre.
                const float r = shape.emitFromEdge ? radius : radius * std::sqrt(Random::value());
                dir = {std::cos(a), std::sin(a)};
                pos = dir * r;
                break;
            }
        }
        // Replaces the direction alone; the start position chosen by the shape stays.
        if (shape.randomDirection) {
            const float a = Random::Range(0.f, 360.f) * Mathf::Deg2Rad;
            dir = {std::cos(a), std::sin(a)};
        }
    }
    // Speed may be negative, which sends the particle against its direction, for example inwards
    // from a circle.
    const float speed = main.startSpeed.Sample();
    p.startLifetime = main.startLifetime.Sample();
    p.startSize = std::max(0.f, main.startSize.Sample());
    p.rotation = main.startRotation.Sample();
    p.startColor = main.startColor.Sample();
    // Picked once at birth, so switching the module on or off later does not change particles
    // already alive.
    if (rotationOverLifetime.enabled) p.angularVelocity = rotationOverLifetime.angularVelocity.Sample();
    // The negated comparisons reject NaN too. A particle whose life is no longer than `preAge`
    // would already be dead at the end of the step: with a lifetime of 0.1, one born 0.2 s ago is
    // not added.
    if (!(p.startLifetime > 0) || !Finite(p.startLifetime) || !(preAge < p.startLifetime)) return;

    // World-space particles take the emitter's transform once, here, and stay behind when it
    // moves. Its scale has to go into the start size, since Draw applies no matrix to them. Local
    // particles keep raw values and get the whole transform when drawn.
    if (main.simulationSpace == ParticleSimulationSpace::World && attached()) {
        const Transform& t = transform();
        p.position = t.TransformPoint(Vec3(pos));
        p.velocity = t.TransformDirection(Vec3(dir)) * speed;
        const Vec3 s = t.lossyScale();
        // Size is a single number, so the larger axis wins: a scale of (2, -3) multiplies it by 3.
        // The absolute values keep a mirrored emitter from producing negative sizes.
        p.startSize *= std::max(std::fabs(s.x), std::fabs(s.y));
    } else {
        p.position = Vec3(pos);
        p.velocity = Vec3(dir) * speed;
    }
    if (preAge > 0) Age(p, preAge, GravityInSimulationSpace());
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float seconds) {
    if (!(seconds > 0) || !Finite(seconds)) return;
    // A simulationSpeed that is negative, infinite or NaN counts as 0, and the step then ends
    // before anything changes.
    const float dt = seconds * std::max(0.f, Finite(main.simulationSpeed) ? main.simulationSpeed : 0.f);
    if (!(dt > 0)) return;

    const Vec3 gravity = GravityInSimulationSpace();
    // Ageing comes before emission, because EmitAt has already brought new particles to the end of
    // this step and they would otherwise age twice. Removing the dead first also frees their
    // places under maxParticles.
    for (Particle& p : particles_) Age(p, dt, gravity);
    std::erase_if(particles_, [](const Particle& p) { return !(p.age < p.startLifetime); });

    if (isEmitting()) {
        float left = dt;
        if (delayLeft_ > 0) {
            // The delay uses up only its own part of the step: with 0.1 s of delay left and a step
            // of 0.25 s, emission still gets 0.15 s.
            const float d = std::min(delayLeft_, left);
            delayLeft_ -= d;
            left -= d;
        }
        const float duration = std::max(main.duration, kMinDuration);
        const int cap = std::clamp(main.maxParticles, 0, kParticleLimit);
        const float rate = emission.enabled && Finite(emission.rateOverTime) ? std::max(0.f, emission.rateOverTime) : 0.f;
        // Each pass handles the stretch of the step that falls into one cycle. With duration 1,
        // time_ at 0.9 and 0.3 s left, the first pass covers 0.1 s to the cycle's end and the
        // second covers 0.2 s of the next cycle.
        for (int cycle = 0; left > 0 && !emissionDone_ && cycle < kMaxCyclesPerStep; ++cycle) {
            const float t0 = time_;
            const bool reachesEnd = left >= duration - t0;
            const float step = reachesEnd ? duration - t0 : left;
            // Takes the duration itself at the end of a cycle, since t0 + step could miss it by a
            // rounding error and shift the end of the burst window.
            const float t1 = reachesEnd ? duration : t0 + step;
            // The rate: a particle each time the owed amount passes a whole
            // number, placed at that moment inside the step (aged from there).
            if (rate > 0) {
                // With rate 10, a carry of 0.5 and a step of 0.2, the carry rises to 2.5 and two
                // particles are due. They are born 0.05 and 0.15 s into the stretch, when the
                // carry passes 1 and 2, and 0.5 stays owed.
                const double before = rateCarry_;
                rateCarry_ += double(rate) * step;
                // The small slack keeps 60 steps of 1/60 s at 10 per second at 10, not 9.
                const double owed = std::floor(rateCarry_ + 1e-5);
                // Limited while still a double, so a huge rate cannot overflow the conversion to
                // int.
                const int n = static_cast<int>(std::min(owed, double(kParticleLimit)));
                for (int k = 1; k <= n && particleCount() < cap; ++k) {
                    const float at = t0 + float((k - before) / rate);
                    // The age is the time from birth to the end of this stretch, plus `left -
                    // step`, the part of the frame that later cycles will use. The clamp catches a
                    // birth that the slack placed just past t1.
                    EmitAt(std::clamp(t1 - at, 0.f, step) + left - step);
                }
                // Because of the slack the carry can end slightly below zero; the following steps
                // make that up.
                rateCarry_ -= owed;  // what found no room is dropped, not saved up
            }
            if (emission.enabled) {
                for (const ParticleBurst& b : emission.bursts) {
                    const int cycles = std::max(1, b.cycles);
                    for (int c = 0; c < cycles; ++c) {
                        // Time 1, interval 0.5 and 3 cycles fire at 1, 1.5 and 2 seconds into the
                        // system's cycle.
                        const float bt = b.time + c * std::max(0.f, b.interval);
                        // The window includes its start but not its end, so a burst on the border
                        // of two steps fires once. Time 0 fires as a cycle begins; a time equal to
                        // the duration or later is not reached. Particles beyond the cap are
                        // dropped, and the rate has already taken its places.
                        if (bt >= t0 && bt < t1)
                            for (int i = 0; i < b.count && particleCount() < cap; ++i) EmitAt(t1 - bt + left - step);
                    }
                }
            }
            left -= step;
            time_ = t1;
            if (reachesEnd) {
                // rateCarry_ is kept across the wrap, so the fraction owed at the end of one cycle
                // counts in the next. Setting emissionDone_ instead also ends the loop above.
                if (main.loop) time_ = 0;
                else emissionDone_ = true;
            }
        }
    }
    // Tested after emission, so a one-shot that emits in its final step keeps playing until those
    // particles have died.
    if (playing_ && emissionDone_ && particles_.empty()) playing_ = false;
}

// --- drawing --------------------------------------------------------------------------

Color ParticleSystem::ColorAt(const Particle& p) const {
    if (!colorOverLifetime.enabled) return p.startColor;
    const Color k = EvaluateKeys(
        colorOverLifetime.keys, p.normalizedAge(), Color::white(), [](const ParticleColorKey& key) { return key.color; },
        [](Color a, Color b, float t) { return Color::Lerp(a, b, t); });
    return p.startColor * k;
}

float ParticleSystem::SizeAt(const Particle& p) const {
    if (!sizeOverLifetime.enabled) return p.startSize;
    const float k = EvaluateKeys(
        sizeOverLifetime.keys, p.normalizedAge(), 1.f, [](const ParticleFloatKey& key) { return key.value; },
        [](float a, float b, float t) { return Mathf::LerpUnclamped(a, b, t); });
    return p.startSize * k;
}

Bounds ParticleSystem::bounds() const {
    const bool local = main.simulationSpace == ParticleSimulationSpace::Local && attached();
    const Vec3 origin = attached() ? transform().position() : Vec3::zero();
    // Without particles the box has no size and sits at the emitter.
    if (particles_.empty()) return {origin, Vec3::zero()};
    const Mat4 m = local ? transform().localToWorldMatrix() : Mat4{};
    float scale = 1;
    if (local) {
        const Vec3 s = transform().lossyScale();
        scale = std::max(std::fabs(s.x), std::fabs(s.y));
    }
    // Starts at a particle's own centre, so the box does not stretch to the emitter when the
    // particles are far from it.
    Bounds b{m.MultiplyPoint(particles_.front().position), Vec3::zero()};
    for (const Particle& p : particles_) {
        // 0.7072 is rounded up from half the square root of 2, so the box is not too small at any
        // rotation. A particle of size 2 reaches about 1.414 from its centre. World-space sizes
        // already contain the emitter's scale, so `scale` stays 1 for them.
        const float r = SizeAt(p) * 0.7072f * scale;  // half the diagonal of a turned square
        const Vec3 c = m.MultiplyPoint(p.position);
        b.Encapsulate(c - Vec3{r, r, 0});
        b.Encapsulate(c + Vec3{r, r, 0});
    }
    return b;
}

void ParticleSystem::Draw(DrawList& list) {
    if (particles_.empty()) return;
    const bool local = main.simulationSpace == ParticleSimulationSpace::Local && attached();
    const Mat4 m = local ? transform().localToWorldMatrix() : Mat4{};
    std::shared_ptr<Texture2D> texture;
    Vec4 uv{0, 0, 1, 1};
    float ax = 0.5f, ay = 0.5f;  // half extents of a size-1 particle, keeping the sprite's shape
    if (sprite && sprite->texture()) {
        texture = sprite->texture();
        uv = sprite->uv();
        const Rect r = sprite->rect();
        // Dividing by the longer side makes that side equal the particle's size. A 200 x 100
        // sprite gives half extents of 0.5 and 0.25, so at size 2 it is drawn 2 wide and 1 high.
        const float longer = std::max(r.width, r.height);
        ax = 0.5f * r.width / longer;
        ay = 0.5f * r.height / longer;
    }
    const BlendMode blend = blendMode == ParticleBlendMode::Additive   ? BlendMode::Additive
                            : blendMode == ParticleBlendMode::Multiply ? BlendMode::Multiply
                                                                       : BlendMode::Alpha;
    // These corners and the signs below share one order, counter-clockwise from the bottom left;
    // changing one without the other would twist the image.
    const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    const Vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const Particle& p : particles_) {
        const float size = SizeAt(p);
        const Color c = ColorAt(p);
        // Skips what would not show. Size keys have no lower limit, so a curve may reach 0 or go
        // negative, and the negated tests drop NaN as well.
        if (!(size > 0) || !(c.a > 0)) continue;
        const float rad = p.rotation * Mathf::Deg2Rad;
        const float cs = std::cos(rad), sn = std::sin(rad);
        DrawVertex q[4];
        const Color32 c32 = Color32::From(c);
        for (int k = 0; k < 4; ++k) {
            const float x = signs[k].x * ax * size, y = signs[k].y * ay * size;
            // The particle's own rotation is applied around its centre before the matrix, so in
            // Local space the emitter's rotation and scale come on top of it.
            const Vec3 at = p.position + Vec3{x * cs - y * sn, x * sn + y * cs, 0};
            q[k] = {m.MultiplyPoint(at).xy(), uvs[k], c32};
        }
        list.AddQuad(texture, q, blend);
    }
}

}  // namespace eng
