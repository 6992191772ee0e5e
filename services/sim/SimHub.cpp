/*
 * Runs a simulated session on the engine's clock: it holds the services, a time-ordered queue of
 * actions and one lazily started thread per ad SDK. Attach puts the services in place and hooks
 * Pump into the frame; Pump then moves the wall clock, runs due actions, delivers lifecycle
 * notices and plays timeline commands. Work for a worker lane goes from the queue through
 * RunOnWorker to a Worker, whose future brings completion or an exception back. One mutex guards
 * the action queue, the notices and the last known time, and no action runs while it is held.
 */
#include "services/sim/SimHub.h"

#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/Services.h"
#include "services/sim/AdHost.h"
#include "services/sim/SimAdMob.h"
#include "services/sim/SimAdjust.h"
#include "services/sim/SimAnalytics.h"
#include "services/sim/SimLog.h"
#include "services/sim/SimMax.h"
#include "services/sim/SimNotifications.h"
#include "services/sim/SimRemoteConfig.h"

namespace svc::sim {

namespace {

SimHub*& CurrentHub() {
    static SimHub* hub = nullptr;
    return hub;
}

const char* LaneName(Lane l) {
    switch (l) {
        case Lane::Main: return "main";
        case Lane::MaxWorker: return "max";
        case Lane::AdMobWorker: return "admob";
    }
    return "main";
}

// One SDK's callback thread: runs posted work in order.
class Worker {
public:
    Worker() : thread_([this] { Loop(); }) {}
    // Work already posted still runs: Loop returns only once stop_ is set and the queue is empty,
    // and join waits for that.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            // Set under the lock, or the thread could test stop_, miss the change and then sleep
            // through the notify.
            stop_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }
    std::future<void> Post(std::function<void()> fn) {
        std::packaged_task<void()> task(std::move(fn));
        // The future must be taken before the task is moved into the queue. Dropping it later
        // doesn't block, unlike one from std::async.
        auto done = task.get_future();
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(task));
        }
        cv_.notify_one();
        return done;
    }

private:
    void Loop() {
        for (;;) {
            std::packaged_task<void()> task;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (queue_.empty()) return;  // stopping, nothing left
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();  // an exception lands in the future
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::packaged_task<void()>> queue_;
    bool stop_ = false;
    // Declared last so that the mutex, condition variable, queue and flag exist before Loop starts
    // using them.
    std::thread thread_;
};

// Sets TZ for the run and puts the old value back.
class ZoneGuard {
public:
    explicit ZoneGuard(const std::string& tz) {
        // Copied into a string at once, because setenv can invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz.c_str(), 1);
        tzset();
    }
    ~ZoneGuard() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// The hub's services in the shape the ad SDK stand-ins use.
class HubAdHost final : public AdHost {
public:
    explicit HubAdHost(SimHub& hub) : hub_(hub) {}
    const Scenario& scenario() const override { return hub_.scenario(); }
    double now() const override { return hub_.now(); }
    void At(double due, std::function<void()> action) override { hub_.ScheduleAt(due, Lane::Main, std::move(action)); }
    void OnWorker(AdSdk sdk, std::function<void()> fn) override {
        hub_.RunOnWorker(sdk == AdSdk::Max ? Lane::MaxWorker : Lane::AdMobWorker, std::move(fn));
    }
    std::mt19937_64& Generator(const std::string& unit) override { return hub_.Rng(unit); }
    void Record(nlohmann::json record) override { hub_.log().Write(SimLog::File::Ads, std::move(record)); }
    AdPresenter* presenter() const override { return hub_.presenter(); }
    void Lifecycle(bool background) override { hub_.Lifecycle(background); }

private:
    SimHub& hub_;
};

}  // namespace

struct SimHub::Impl {
    Scenario scenario;
    std::string dataDir;
    std::unique_ptr<SimLog> log;
    std::shared_ptr<SimMax> max;
    std::shared_ptr<SimAdMob> admob;
    std::shared_ptr<SimRemoteConfig> rc;
    std::shared_ptr<SimAnalytics> analytics;
    std::shared_ptr<SimAdjust> adjust;
    std::shared_ptr<SimNotifications> notifications;
    AdPresenter* presenter = nullptr;
    std::unique_ptr<HubAdHost> adHost;

    eng::World* world = nullptr;
    int hook = 0;
    std::optional<eng::LocalDateTime> startLocal;
    int64_t startMs = 0;  // startLocal as Unix milliseconds in the run's zone

    // The phone's clock R seconds into the run: absolute time, so it jumps as
    // a real clock does at a daylight-saving change.
    void SetWallClock(double r) {
        // Adding 0.5 rounds to the nearest millisecond: r = 1.2346 gives 1234.6 + 0.5, cut to
        // 1235.
        const int64_t ms = startMs + static_cast<int64_t>(r * 1000.0 + 0.5);
        // Division rounds toward zero, so times before 1970 are shifted to round down: ms = -1
        // gives sec = -1 and a millisecond part of 999 instead of a negative one.
        const int64_t sec = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
        eng::LocalDateTime t = eng::LocalDateTime::FromUnixSeconds(sec);
        t.millisecond = static_cast<int>(ms - sec * 1000);
        eng::WallClock::SetFixedNow(t);
    }
    std::unique_ptr<ZoneGuard> zone;

    struct Action {
        Lane lane;
        std::function<void()> fn;
    };
    mutable std::mutex mutex;  // actions, seq, lastNow, notices
    // Keyed by due time, then id. Ids are unique, so actions due at the same moment keep their
    // scheduling order and emplace never meets an existing key.
    std::map<std::pair<double, uint64_t>, Action> actions;
    uint64_t seq = 0;
    double lastNow = 0;
    std::vector<bool> notices;

    std::unique_ptr<Worker> maxWorker, admobWorker;
    bool waitForWorkers = true;
    std::map<std::string, std::mt19937_64> rngs;
    std::map<std::string, std::function<void(const nlohmann::json&)>> commands;
    size_t nextTimeline = 0;

    // Starts the lane's thread on first use. Any lane other than MaxWorker gets the AdMob worker,
    // so Main must be handled before this is called, as RunOnWorker does.
    Worker& WorkerFor(Lane l) {
        auto& w = l == Lane::MaxWorker ? maxWorker : admobWorker;
        if (!w) w = std::make_unique<Worker>();
        return *w;
    }
};

SimHub::SimHub(Scenario scenario, std::string dataDir) : impl_(std::make_unique<Impl>()) {
    impl_->scenario = std::move(scenario);
    impl_->dataDir = std::move(dataDir);
    impl_->log = std::make_unique<SimLog>(impl_->dataDir);
    if (impl_->scenario.clockStartLocal) impl_->startLocal = ParseLocalDateTime(*impl_->scenario.clockStartLocal);
    impl_->rc = std::make_shared<SimRemoteConfig>(*this);
    impl_->analytics = std::make_shared<SimAnalytics>(*this);
    impl_->adjust = std::make_shared<SimAdjust>(*this);
    impl_->notifications = std::make_shared<SimNotifications>(*this);
    // Has to exist before the two ad SDK objects below, which are built on a reference to it.
    impl_->adHost = std::make_unique<HubAdHost>(*this);
    impl_->max = std::make_shared<SimMax>(*impl_->adHost);
    impl_->admob = std::make_shared<SimAdMob>(*impl_->adHost);

    SetCommand("max.close_fullscreen",
               [this](const nlohmann::json& a) { max().CloseFullscreen(a.value("watched", true)); });
    SetCommand("admob.close_fullscreen",
               [this](const nlohmann::json& a) { admob().CloseFullscreen(a.value("watched", true)); });
    SetCommand("consent.answer", [this](const nlohmann::json& a) { max().AnswerConsent(a.value("accept", true)); });
    SetCommand("lifecycle.background", [this](const nlohmann::json&) { Lifecycle(true); });
    SetCommand("lifecycle.foreground", [this](const nlohmann::json&) { Lifecycle(false); });
    SetCommand("rc.enqueue_fetch", [this](const nlohmann::json& args) {
        std::string error;
        if (auto f = ParseFetchSpec(args, "rc.enqueue_fetch", error)) rc().EnqueueFetch(*f);
        else eng::Debug::LogError("Simulated services: " + error);
    });
}

SimHub::~SimHub() {
    Detach();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->actions.clear();
    }
    // Workers finish what they hold before the backends go.
    impl_->maxWorker.reset();
    impl_->admobWorker.reset();
}

void SimHub::Attach(eng::World& world) {
    if (impl_->world) Detach();
    impl_->world = &world;
    // Must come before ToUnixSeconds below: the same local time is a different instant in another
    // zone. 09:00 is 08:00 UTC in a zone one hour ahead, but 14:00 UTC in one five hours behind.
    if (impl_->scenario.clockTz) impl_->zone = std::make_unique<ZoneGuard>(*impl_->scenario.clockTz);
    if (impl_->startLocal) {
        impl_->startMs = impl_->startLocal->ToUnixSeconds() * 1000 + impl_->startLocal->millisecond;
        impl_->SetWallClock(world.clock().realtime);
    }
    impl_->lastNow = world.clock().realtime;
    Services::Install({impl_->max, impl_->admob, impl_->rc, impl_->analytics, impl_->adjust, impl_->notifications});
    // Early in the Input phase: before touch sampling and the main-thread drain.
    impl_->hook = world.AddHook(eng::FramePhase::Input, [this] { Pump(); }, -1000);
    CurrentHub() = this;
}

// Undoes Attach and does nothing when no world is attached, so the destructor can call it in
// either state.
void SimHub::Detach() {
    if (!impl_->world) return;
    impl_->world->RemoveHook(impl_->hook);
    impl_->hook = 0;
    impl_->world = nullptr;
    Services::Reset();
    if (impl_->startLocal) eng::WallClock::SetFixedNow(std::nullopt);
    impl_->zone.reset();
    // Another hub may have attached since; its entry must stay.
    if (CurrentHub() == this) CurrentHub() = nullptr;
    impl_->log->Flush();
}

bool SimHub::attached() const { return impl_->world != nullptr; }
eng::World* SimHub::world() const { return impl_->world; }
void SimHub::SetPresenter(AdPresenter* presenter) { impl_->presenter = presenter; }
AdPresenter* SimHub::presenter() const { return impl_->presenter; }
const Scenario& SimHub::scenario() const { return impl_->scenario; }
const std::string& SimHub::dataDir() const { return impl_->dataDir; }
SimLog& SimHub::log() { return *impl_->log; }
SimMax& SimHub::max() { return *impl_->max; }
SimAdMob& SimHub::admob() { return *impl_->admob; }
SimRemoteConfig& SimHub::rc() { return *impl_->rc; }
SimAnalytics& SimHub::analytics() { return *impl_->analytics; }
SimAdjust& SimHub::adjust() { return *impl_->adjust; }
SimNotifications& SimHub::notifications() { return *impl_->notifications; }
SimHub* SimHub::current() { return CurrentHub(); }

namespace {
SimHub::PresenterFactory& Factory() {
    static SimHub::PresenterFactory f;
    return f;
}
}  // namespace

void SimHub::SetPresenterFactory(PresenterFactory factory) { Factory() = std::move(factory); }
const SimHub::PresenterFactory& SimHub::presenterFactory() { return Factory(); }

// The main thread reads the live clock, from the attached world or else the current one. Other
// threads, and a main thread with no world, get the value stored by the last Pump or Attach.
double SimHub::now() const {
    if (impl_->log->onMainThread()) {
        if (impl_->world) return impl_->world->clock().realtime;
        if (eng::World* w = eng::World::currentOrNull()) return w->clock().realtime;
    }
    std::lock_guard lock(impl_->mutex);
    return impl_->lastNow;
}

SimHub::ActionId SimHub::Schedule(double delaySeconds, Lane lane, std::function<void()> fn) {
    // now() may lock the same mutex, which isn't recursive, so it has to be called before the lock
    // below. A negative or NaN delay fails the test and counts as 0.
    const double due = now() + (delaySeconds > 0 ? delaySeconds : 0);
    std::lock_guard lock(impl_->mutex);
    const uint64_t id = ++impl_->seq;
    impl_->actions.emplace(std::make_pair(due, id), Impl::Action{lane, std::move(fn)});
    return id;
}

SimHub::ActionId SimHub::ScheduleAt(double dueSeconds, Lane lane, std::function<void()> fn) {
    std::lock_guard lock(impl_->mutex);
    const uint64_t id = ++impl_->seq;
    impl_->actions.emplace(std::make_pair(dueSeconds, id), Impl::Action{lane, std::move(fn)});
    return id;
}

// Main runs in place, and there an exception reaches the caller. For other lanes the frame stamp
// is captured first, because records written on a worker take their time from it. While waiting is
// on, a call from that lane's own worker would block forever, as it waits for itself.
void SimHub::RunOnWorker(Lane lane, std::function<void()> fn) {
    if (lane == Lane::Main) {
        fn();
        return;
    }
    impl_->log->CaptureStamp();
    auto done = impl_->WorkerFor(lane).Post(std::move(fn));
    if (!impl_->waitForWorkers) return;
    try {
        done.get();
    } catch (const std::exception& e) {
        eng::Debug::LogError(std::string("Simulated services: a delivery on the ") + LaneName(lane) +
                             " worker failed: " + e.what());
    }
}

// Searches linearly because the map is ordered by due time, not id. Pump removes an action before
// running it, so cancelling one that is already running returns false.
bool SimHub::Cancel(ActionId id) {
    std::lock_guard lock(impl_->mutex);
    for (auto it = impl_->actions.begin(); it != impl_->actions.end(); ++it)
        if (it->first.second == id) {
            impl_->actions.erase(it);
            return true;
        }
    return false;
}

size_t SimHub::pendingActions() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->actions.size();
}

// 64-bit FNV-1a with its standard offset basis and prime: XOR the byte, then multiply, with
// overflow wrapping. Unlike std::hash, the result doesn't depend on the standard library, so seeds
// stay repeatable. An empty key gives the offset basis.
uint64_t SimHub::Fnv1a(const std::string& key) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : key) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A generator is seeded once and then continues its sequence on later calls. The reference stays
// valid as keys are added, since map nodes don't move.
std::mt19937_64& SimHub::Rng(const std::string& key) {
    auto it = impl_->rngs.find(key);
    if (it == impl_->rngs.end()) it = impl_->rngs.emplace(key, std::mt19937_64(impl_->scenario.seed ^ Fnv1a(key))).first;
    return it->second;
}

void SimHub::SetWaitForWorkers(bool wait) { impl_->waitForWorkers = wait; }
bool SimHub::waitsForWorkers() const { return impl_->waitForWorkers; }

void SimHub::SetCommand(const std::string& name, std::function<void(const nlohmann::json&)> fn) {
    impl_->commands[name] = std::move(fn);
}

bool SimHub::RunCommand(const std::string& name, const nlohmann::json& args) {
    auto it = impl_->commands.find(name);
    nlohmann::json rec{{"svc", "timeline"}, {"kind", "cmd"}, {"op", name}, {"args", args}};
    if (it == impl_->commands.end() || !it->second) {
        rec["error"] = "no_handler";
        impl_->log->Write(SimLog::File::Ads, std::move(rec));
        eng::Debug::LogError("Simulated services: timeline command '" + name + "' has no handler this run");
        return false;
    }
    // Written before the handler runs, so the command comes ahead of the records it causes.
    impl_->log->Write(SimLog::File::Ads, std::move(rec));
    it->second(args);
    return true;
}

AdHost& SimHub::adHost() { return *impl_->adHost; }

void SimHub::Lifecycle(bool background) {
    std::lock_guard lock(impl_->mutex);
    impl_->notices.push_back(background);
}

void SimHub::Pump() {
    Impl& m = *impl_;
    const double t = now();
    // 1. the wall clock follows real time
    if (m.startLocal && m.world) m.SetWallClock(t);
    // Highest id given out before this Pump. If it is 7 and action 7 schedules action 8 with no
    // delay, 8 is skipped until the next Pump, so an action that reschedules itself can't loop
    // here forever.
    uint64_t limit = 0;
    {
        std::lock_guard lock(m.mutex);
        m.lastNow = t;
        limit = m.seq;
    }
    m.log->CaptureStamp();

    // 2. due actions, one at a time (an action may cancel or add others)
    for (;;) {
        Impl::Action action;
        {
            std::lock_guard lock(m.mutex);
            // Starts over from the front each round, as the action just run may have erased or
            // added entries and a kept iterator could be invalid.
            auto it = m.actions.begin();
            // A due time reached up to rounding of the summed frame steps counts as reached.
            const double reached = t + 1e-9;
            while (it != m.actions.end() && it->first.first <= reached && it->first.second > limit) ++it;
            if (it == m.actions.end() || it->first.first > reached) break;
            // Taken out under the lock and run after its release, so the action can call Schedule
            // or Cancel without deadlock.
            action = std::move(it->second);
            m.actions.erase(it);
        }
        if (action.lane == Lane::Main) {
            try {
                action.fn();
            } catch (const std::exception& e) {
                eng::Debug::LogError(std::string("Simulated services: a main-thread delivery failed: ") + e.what());
            }
            continue;
        }
        RunOnWorker(action.lane, std::move(action.fn));
    }

    const auto notices = [&] {
        std::vector<bool> due;
        {
            std::lock_guard lock(m.mutex);
            due.swap(m.notices);
        }
        for (bool bg : due) {
            nlohmann::json rec{{"svc", "lifecycle"}, {"kind", "notice"}, {"op", bg ? "background" : "foreground"}};
            const bool same = m.world && m.world->applicationPaused() == bg;
            if (same || !m.world) rec["ignored"] = true;
            m.log->Write(SimLog::File::Ads, std::move(rec));
            if (m.world && !same) m.world->SetApplicationPaused(bg);
        }
    };
    // 3. lifecycle notices
    notices();
    // 4. timeline commands
    const auto& timeline = m.scenario.timeline;
    bool ran = false;
    // Stops at the first entry not yet due, so entries are expected in rising atMs order. The
    // small tolerance absorbs rounding in t * 1000.
    while (m.nextTimeline < timeline.size() && timeline[m.nextTimeline].atMs <= t * 1000.0 + 1e-6) {
        // The index moves on before the command runs, so a handler that throws isn't run again for
        // the same entry.
        const TimelineEntry& e = timeline[m.nextTimeline++];
        RunCommand(e.cmd, e.args);
        ran = true;
    }
    if (ran) notices();
}

}  // namespace svc::sim
