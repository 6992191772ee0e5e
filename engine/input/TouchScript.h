// Scripted touches for tests and tools (`--script FILE`): a JSON list of steps
// (wait, waitFor, tap, hold, drag, path, back) that run one after another and
// feed finger events and back presses to the InputSystem. The format is described in
// docs/scripted-play.md.
//
// A script is checked completely when it is loaded; a step aimed at a scene
// object that does not exist fails when that step starts (error()). A
// waitFor step holds the script until an object is active (and optionally
// one of its components' reflected fields has a value), failing on timeout.
//
// Covers: a module that draws something over the whole game that takes its
// touches (a full-screen ad, a modal dialog) reports it through a cover
// probe. A script told to close covers (SetClosesCovers) plays as a player
// would: while a cover is up its own time stands still, a press step the
// cover cut is played again from its start, and the cover's close control is
// tapped once it works; then the script goes on.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class GameObject;
class World;

class TouchScript {
public:
    // Where a step aims: a world point, or logical screen pixels (origin bottom-left, y up).
    struct Target {
        Vec3 position;
        bool screen = false;
    };
    // The centre of an object, when this resolver knows how to find it.
    using Resolver = std::function<std::optional<Target>(const GameObject&)>;
    // The screen point of an object path, or nothing when there is no such object.
    using ObjectLocator = std::function<std::optional<Vec2>(std::string_view path)>;

    // Something over the game that takes its touches. `close` is the object
    // path of the control that closes it (tapped through the InputSystem like
    // any scripted tap), empty while that control does not work yet.
    struct Cover {
        std::string what;   // for the log: "a test ad (MAX · App open)"
        std::string close;  // e.g. "TestAds/Fullscreen/Close"
    };
    // The cover up now, if any.
    using CoverProbe = std::function<std::optional<Cover>()>;

    static std::optional<TouchScript> Load(const std::string& path, std::string& error);
    // `name` prefixes every error message (usually the file name).
    static std::optional<TouchScript> Parse(std::string_view json, std::string name, std::string& error);

    // One frame, called before the world's Tick with the frame's real time, so
    // the script keeps going while the game is paused (time scale 0).
    void Update(World& world, double realDeltaSeconds);
    // The same without a world: objects are found through `locate`. A waitFor
    // step needs the world and stops such a script with an error.
    void Update(const ObjectLocator& locate, double realDeltaSeconds);

    // Every step has run, or the script stopped on an error.
    bool finished() const { return !error_.empty() || index_ >= steps_.size(); }
    // Empty unless a step failed while running (e.g. a missing object).
    std::string error() const { return error_; }
    std::size_t stepCount() const { return steps_.size(); }
    const std::string& name() const { return name_; }

    // Off by default: scripts that close covers with their own steps keep
    // doing so. When on, every Update first asks the cover probes; while one
    // answers, no step runs and the script's time stands still (a wait or a
    // waitFor's timeout resumes where it was). A tap, hold, drag or path in
    // progress is broken off (its finger cancelled) and starts again from its
    // beginning, with its object targets resolved anew, once the cover is
    // gone. The cover's close control is tapped with finger 0 as a `tap` step
    // would (down, up 0.05 s later) from the frame after the cover was seen,
    // once the probe names it; again if the cover is still there after the
    // tap. This goes on after the last step, until the run ends.
    void SetClosesCovers(bool on) { closesCovers_ = on; }
    bool closesCovers() const { return closesCovers_; }
    // Taps on close controls so far.
    int coverTaps() const { return coverTaps_; }

    // Probes, asked in the order added; the first answer counts.
    static int AddCoverProbe(CoverProbe fn);
    static void RemoveCoverProbe(int id);
    static std::optional<Cover> CurrentCover();

    // World point -> logical screen pixels. The default (until a camera
    // provides one) is an orthographic view of half-height 9.6 world units
    // centred on the origin: screen = (x * 100 + 540, y * 100 + 960).
    // An empty function restores the default.
    static void SetWorldToScreen(std::function<Vec2(Vec3)> fn);
    // The mapping now installed (empty: the default), so a caller that
    // replaces it for a while can put it back.
    static std::function<Vec2(Vec3)> worldToScreen();
    static Vec2 WorldToScreen(Vec3 world);

    // Resolvers for "object" targets, tried by descending priority (then in
    // the order added); the first answer wins. Without an answer the target is
    // the transform's world position.
    static int AddTargetResolver(Resolver fn, int priority = 0);
    static void RemoveTargetResolver(int id);
    static Target ResolveTarget(const GameObject& go);
    static Vec2 ScreenPoint(const Target& t);

private:
    enum class Kind { Wait, WaitFor, Tap, Hold, Drag, Path, Back };
    // Steps that put a finger down.
    static bool Presses(Kind k) { return k == Kind::Tap || k == Kind::Hold || k == Kind::Drag || k == Kind::Path; }
    struct Point {
        std::string object;  // empty: `xy` is used
        Vec2 xy;             // world units, or top-left screen pixels when the step says "screen"
    };
    struct Step {
        Kind kind = Kind::Wait;
        double seconds = 0;
        std::vector<Point> points;  // tap/hold: 1, drag: 2, path: 2 or more
        bool screen = false;
        int finger = 0;
        // waitFor: `object` is the path; with a component, the field must equal
        // `equals` (normalised through the field's type when it reads as one).
        std::string object;
        std::string component;
        std::string field;
        std::string equals;  // JSON text
    };

    static const char* KindName(Kind k);
    std::string StepPrefix(std::size_t i) const;
    bool BeginStep(const ObjectLocator& locate);
    void Run(const ObjectLocator& locate, const World* world, double dt);
    // waitFor: true when the condition holds; sets error_ on a fault or timeout.
    bool CheckWait(const World* world, double elapsed);
    Vec2 PointAt(double elapsed) const;  // drag / path position
    // Closes covers; true while one holds the script this frame.
    bool HandleCover(const ObjectLocator& locate);

    std::string name_;
    std::vector<Step> steps_;
    std::string error_;

    // Running state.
    std::size_t index_ = 0;
    bool started_ = false;
    bool reachedEnd_ = false;   // drag / path: the last move has been sent
    double now_ = 0;            // real seconds at the start of the current frame
    double stepStart_ = 0;
    long frame_ = 0;            // Update calls so far
    long downFrame_ = -1;
    long lastUpFrame_ = -1;
    int lastUpFinger_ = -1;
    std::vector<Vec2> screenPts_;  // the step's points in screen pixels, resolved at its start
    std::vector<double> cumLen_;   // path: length up to each point

    // Covers.
    bool closesCovers_ = false;
    bool covered_ = false;        // a cover held the script in the last frame
    long coveredFrame_ = -1;      // the frame it was first seen
    bool coverTapDown_ = false;   // finger 0 is down on a close control
    long coverTapFrame_ = -1;
    double coverTapStart_ = 0;    // in coverClock_
    Vec2 coverTapAt_;
    double coverClock_ = 0;       // real seconds, running while the script's own time stands still
    int coverTaps_ = 0;
};

}  // namespace eng
