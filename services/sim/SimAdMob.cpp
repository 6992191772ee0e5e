/*
 * Plays scripted ad loads, shows and initialization in place of the AdMob SDK, writing calls,
 * callbacks and notes to the host as JSON records. A load takes a step from the unit's script,
 * completes later through the host's clock, and on a fill gives the game a handle that shares one
 * state object with the core. Showing the handle either reports a scheduled failure or starts a
 * fullscreen session whose hooks turn its progress into ad events. Scheduled work and handles hold
 * the core weakly, so they do nothing more than local bookkeeping once it is gone.
 */
#include "services/sim/SimAdMob.h"

#include <thread>
#include <utility>
#include <vector>

#include "services/sim/AdPresenter.h"
#include "services/sim/SimAdShared.h"

namespace svc::sim {

namespace {

// The sim's error for a code name (load scripts "fail:<Code>", show scripts).
AdError ErrorOf(const std::string& name) {
    struct Row {
        const char* name;
        int code;
        const char* message;
    };
    // Names may share a code, so the message tells them apart: "NetworkTimeout" and "NoNetwork"
    // both give code 2.
    static constexpr Row kRows[] = {
        {"NoFill", 3, "No fill."},
        {"NetworkError", 2, "Network error."},
        {"NetworkTimeout", 2, "Network timeout."},
        {"NoNetwork", 2, "No network connection."},
        {"AdLoadFailed", 0, "Internal error."},
        {"FullscreenAdAlreadyShowing", 1, "Another full-screen ad is already showing."},
        {"FullscreenAdNotReady", 1, "The ad is not ready."},
        {"Unspecified", 0, "Internal error."},
    };
    for (const Row& r : kRows)
        if (name == r.name) return {r.code, r.message};
    // An unlisted name still yields an error: code 0 with the name itself as the message.
    return {0, name};
}

nlohmann::json ErrorJson(const AdError& e) { return {{"code", e.code}, {"message", e.message}}; }

// Names the handlers that are set, in the fixed order below, so equal sets give equal records:
// with only paid and closed set the result is {"callbacks": ["paid", "closed"]}.
nlohmann::json Registered(const FullScreenContentEvents& e) {
    nlohmann::json names = nlohmann::json::array();
    const std::pair<const char*, bool> all[] = {{"paid", static_cast<bool>(e.paid)},
                                                {"impressionRecorded", static_cast<bool>(e.impressionRecorded)},
                                                {"clicked", static_cast<bool>(e.clicked)},
                                                {"opened", static_cast<bool>(e.opened)},
                                                {"closed", static_cast<bool>(e.closed)},
                                                {"failed", static_cast<bool>(e.failed)}};
    for (const auto& [name, set] : all)
        if (set) names.push_back(name);
    return {{"callbacks", names}};
}

}  // namespace

// One loaded ad, shared by the game's handle and the SDK.
struct AdMobAdState {
    std::string unit;
    bool rewarded = false;
    // Taken from the core's counter when a fill completes, so the first filled ad is "sim-1";
    // failed and null loads use up no number.
    int n = 0;  // response number
    int64_t paidMicros = 0;
    // Host time in seconds when the load completed, not when it was requested; expiry counts from
    // here.
    double loadedAt = 0;
    std::optional<double> expireSeconds;
    // Neither flag is ever cleared. destroyed silences later events; shown is set once a show step
    // has been taken, even if that step fails.
    bool destroyed = false, shown = false;
    FullScreenContentEvents events;
    std::function<void(const AdReward&)> onReward;
    // Set from the start of a show until the session's ended hook resets it.
    std::shared_ptr<FullscreenSession> run;

    std::string id() const { return "sim-" + std::to_string(n); }
    const char* prefix() const { return rewarded ? "Rewarded" : "Interstitial"; }
};

struct SimAdMob::Core : std::enable_shared_from_this<SimAdMob::Core> {
    enum class Init { None, Pending, Done };

    // Held by reference, as are the two specs inside its scenario, so the host must outlive the
    // core.
    AdHost& host;
    const SdkSpec& spec;
    const SdkSpec& maxSpec;  // the concurrency rule lives with the first SDK's show settings
    // The thread that constructs the core counts as "main" in call records.
    std::thread::id mainThread = std::this_thread::get_id();
    Init init = Init::None;
    double initDue = 0;
    int initCalls = 0;
    int responses = 0;
    // Keyed by unit id alone: interstitial and rewarded loads of the same unit advance the same
    // script, and shows use the same cursor object.
    std::map<std::string, UnitCursor> cursors;
    std::vector<std::shared_ptr<AdMobAdState>> showing;  // on screen, oldest first

    explicit Core(AdHost& h) : host(h), spec(h.scenario().admob), maxSpec(h.scenario().max) {}

    const char* CallerThread() const { return std::this_thread::get_id() == mainThread ? "main" : "other"; }

    nlohmann::json Base(const char* kind, const std::string& op, const char* thread, const std::string& unit) {
        nlohmann::json r = {{"svc", "admob"}, {"kind", kind}, {"op", op}, {"thread", thread}};
        if (!unit.empty()) r["unit"] = unit;
        return r;
    }

    // Fields in extra overwrite base fields of the same name. The thread is the actual caller's,
    // whereas Note writes "main" whatever thread it runs on.
    void Call(const std::string& op, const std::string& unit, nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json r = Base("call", op, CallerThread(), unit);
        for (auto& [k, v] : extra.items()) r[k] = v;
        host.Record(std::move(r));
    }

    void Note(const std::string& op, const std::string& unit, nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json r = Base("note", op, "main", unit);
        for (auto& [k, v] : extra.items()) r[k] = v;
        host.Record(std::move(r));
    }

    // Records a callback, then runs it. The record comes first so that whatever the game records
    // from inside the callback follows it in the log.
    void Deliver(const std::string& op, const std::string& unit, nlohmann::json extra, bool onWorker,
                 std::function<void()> call, bool registered) {
        nlohmann::json r = Base("cb", op, onWorker ? "worker" : "main", unit);
        for (auto& [k, v] : extra.items()) r[k] = v;
        if (!registered) r["registered"] = false;
        host.Record(std::move(r));
        // The call wraps a handler that may be empty, and invoking an empty std::function throws,
        // so an unregistered callback stops after its record.
        if (!registered) return;
        if (onWorker)
            host.OnWorker(AdSdk::AdMob, std::move(call));
        else
            call();
    }

    // An event of a loaded ad; a destroyed ad's events are recorded as
    // silenced and never reach the game.
    void Event(const std::shared_ptr<AdMobAdState>& ad, const char* name, std::function<void()> call, bool registered,
               nlohmann::json extra = nlohmann::json::object(), std::optional<bool> onWorker = std::nullopt) {
        const std::string op = std::string(ad->prefix()) + name;
        extra["ad"] = ad->id();
        if (ad->destroyed) {
            Note("silenced", ad->unit, {{"event", op}, {"ad", ad->id()}});
            return;
        }
        // Without an explicit choice the SDK-wide setting picks the thread; the reward event
        // passes its own.
        Deliver(op, ad->unit, std::move(extra), onWorker.value_or(spec.callbacksOnWorker), std::move(call),
                registered);
    }

    // Reports a show failure through the host's schedule instead of calling the handler directly
    // from Show. The handler is looked up when the event runs, so one set after Show but before
    // then is used.
    void Failed(const std::shared_ptr<AdMobAdState>& ad, const AdError& e) {
        std::weak_ptr<Core> self = weak_from_this();
        host.At(host.now(), [self, ad, e] {
            auto c = self.lock();
            if (!c) return;
            auto fn = ad->events.failed;
            // Read before fn is moved into the lambda below; argument evaluation order is
            // unspecified, so testing fn within the call could see it already emptied.
            const bool reg = static_cast<bool>(fn);
            c->Event(ad, "FullScreenContentFailed", [fn = std::move(fn), e] { fn(e); }, reg, {{"error", ErrorJson(e)}});
        });
    }

    // The script step is taken at the call, while the result arrives later, so steps follow call
    // order and response numbers follow completion order. Of two fills requested together with
    // latencies of 1200 and 300 ms, the second completes first and becomes "sim-1".
    template <class AdT, class Done>
    void Load(const std::string& unit, bool rewarded, Done done) {
        const UnitSpec& us = UnitOf(spec, unit);
        UnitCursor& cur = cursors[unit];
        const LoadStep step = NextLoad(us, cur, host.Generator(unit));
        std::string outcome;
        AdError err;
        switch (step.kind) {
            case LoadStep::Kind::Fill: outcome = "fill"; break;
            case LoadStep::Kind::Never: outcome = "never"; break;
            case LoadStep::Kind::NullAd: outcome = "null_ad"; break;
            // Uses the unit's own code and message, by default 3 and "No fill.", where a Fail step
            // looks its code name up in the table.
            case LoadStep::Kind::Error:
                outcome = "error";
                err = {us.errorCode, us.errorMessage};
                break;
            case LoadStep::Kind::Fail:
                outcome = "fail:" + step.code;
                err = ErrorOf(step.code);
                break;
        }
        Call(rewarded ? "LoadRewarded" : "LoadInterstitial", unit, {{"outcome", outcome}});
        // An early load is only noted; it still goes ahead and can fill.
        if (init != Init::Done) Note("before_init", unit);
        // Returns before a latency is picked, so no completion is scheduled and done is dropped
        // unused.
        if (step.kind == LoadStep::Kind::Never) return;
        const int latency = NextLatencyMs(us, cur, step);
        const LoadStep::Kind kind = step.kind;
        std::weak_ptr<Core> self = weak_from_this();
        // The host clock is in seconds; dividing by 1000.0 keeps the fraction, so 300 ms becomes
        // 0.3 and not 0.
        host.At(host.now() + latency / 1000.0, [self, unit, rewarded, kind, err, done = std::move(done)] {
            auto c = self.lock();
            if (!c) return;
            const UnitSpec& us = UnitOf(c->spec, unit);
            const std::string op = std::string(rewarded ? "Rewarded" : "Interstitial") + "LoadCompleted";
            const bool reg = static_cast<bool>(done);
            if (kind == LoadStep::Kind::Fill) {
                auto st = std::make_shared<AdMobAdState>();
                st->unit = unit;
                st->rewarded = rewarded;
                st->n = ++c->responses;
                st->paidMicros = us.paidMicros;
                st->loadedAt = c->host.now();
                st->expireSeconds = us.expireSeconds;
                // The handle gets the core, which it keeps weakly, and shares the state. If the
                // game registered no callback, nothing keeps the handle after this.
                auto ad = std::make_shared<AdT>(c, st);
                c->Deliver(op, unit, {{"ad", st->id()}, {"error", nullptr}}, c->spec.callbacksOnWorker,
                           [done, ad] { done(ad, std::nullopt); }, reg);
            } else if (kind == LoadStep::Kind::NullAd) {
                // Passes neither an ad nor an error, so a game that checks only the error would
                // take this for a success.
                c->Deliver(op, unit, {{"ad", nullptr}, {"error", nullptr}}, c->spec.callbacksOnWorker,
                           [done] { done(nullptr, std::nullopt); }, reg);
            } else {
                c->Deliver(op, unit, {{"ad", nullptr}, {"error", ErrorJson(err)}}, c->spec.callbacksOnWorker,
                           [done, err] { done(nullptr, err); }, reg);
            }
        });
    }

    // The limit itself counts as expired: loaded at 10 s with 3600 s to live, the ad is expired
    // from 3610 s on. Without a limit it does not expire.
    bool Expired(const AdMobAdState& ad) const {
        return ad.expireSeconds && host.now() >= ad.loadedAt + *ad.expireSeconds;
    }

    // Looks only at the ad itself. Another ad on screen or a scripted show failure can still stop
    // a show after this returned true.
    bool CanShow(const AdMobAdState& ad) const { return !ad.destroyed && !ad.shown && !Expired(ad); }

    // Checks run in order: destroyed, already shown, expired, another ad up. Only a show that
    // passes them all takes a script step and marks the ad shown, so a refused one leaves both the
    // script and the ad as they were.
    void Show(const std::shared_ptr<AdMobAdState>& ad, std::function<void(const AdReward&)> onReward) {
        Call(std::string("Show") + (ad->rewarded ? "Rewarded" : "Interstitial"), ad->unit, {{"ad", ad->id()}});
        // Only a note is written, since Event would silence a failure of a destroyed ad anyway.
        if (ad->destroyed) {
            Note("show_destroyed", ad->unit, {{"ad", ad->id()}});
            return;
        }
        if (ad->shown) {
            Failed(ad, {1, "The ad has already been shown."});
            return;
        }
        if (Expired(*ad)) {
            Failed(ad, {1, "The ad has expired."});
            return;
        }
        // With another fullscreen ad up, the rule decides: stack lets the show continue, silent
        // refuses with just the note, and otherwise the failure event carries the rule's code.
        if (host.fullscreenUp() > 0) {
            const ShowRule rule = ParseShowRule(maxSpec.concurrent);
            if (!rule.stack) {
                Note("concurrent", ad->unit, {{"ad", ad->id()}, {"up", host.fullscreenUp()}});
                if (!rule.silent) Failed(ad, ErrorOf(rule.code));
                return;  // the ad can still show later
            }
        }
        const UnitSpec& us = UnitOf(spec, ad->unit);
        const ShowStep step = NextShow(us, cursors[ad->unit]);
        // Set before the step's kind is examined, so a scripted failure or silent show also uses
        // the ad up and a second Show reports that it has already been shown.
        ad->shown = true;
        if (step.kind == ShowStep::Kind::Fail) {
            Failed(ad, ErrorOf(step.code));
            return;
        }
        if (step.kind == ShowStep::Kind::Silent) {
            Note("silent", ad->unit, {{"ad", ad->id()}});
            return;
        }
        ad->onReward = std::move(onReward);
        std::weak_ptr<Core> self = weak_from_this();
        // The ad owns the session that receives these hooks; a strong pointer here would form a
        // cycle and keep both alive.
        std::weak_ptr<AdMobAdState> weakAd = ad;
        FullscreenSession::Hooks hooks;
        hooks.displayed = [self, weakAd] {
            auto c = self.lock();
            auto ad = weakAd.lock();
            if (!c || !ad) return;
            // A copy, so the three events below use the handlers in force at display even if the
            // opened handler replaces them. Event still checks destroyed each time, so an ad
            // destroyed in that handler has the later two silenced.
            const FullScreenContentEvents ev = ad->events;
            c->Event(ad, "FullScreenContentOpened", [fn = ev.opened] { fn(); }, static_cast<bool>(ev.opened));
            c->Event(ad, "ImpressionRecorded", [fn = ev.impressionRecorded] { fn(); },
                     static_cast<bool>(ev.impressionRecorded));
            // Micros are millionths of the currency unit: the default 2500 is 0.0025 USD.
            const AdValue value{ad->paidMicros, "USD", AdValue::Precision::Precise};
            c->Event(ad, "Paid", [fn = ev.paid, value] { fn(value); }, static_cast<bool>(ev.paid),
                     {{"value", {{"valueMicros", value.valueMicros}, {"currencyCode", value.currencyCode},
                                 {"precision", "Precise"}}}});
        };
        if (ad->rewarded) {
            // The session chooses the thread for each reward, overriding the SDK-wide callback
            // setting.
            hooks.reward = [self, weakAd](bool onWorker) {
                auto c = self.lock();
                auto ad = weakAd.lock();
                if (!c || !ad) return;
                const AdReward reward{"sim_reward", 1};
                c->Event(ad, "UserEarnedReward", [fn = ad->onReward, reward] { fn(reward); },
                         static_cast<bool>(ad->onReward), {{"reward", {{"type", reward.type}, {"amount", reward.amount}}}},
                         onWorker);
            };
        }
        hooks.hidden = [self, weakAd] {
            auto c = self.lock();
            auto ad = weakAd.lock();
            if (!c || !ad) return;
            c->Event(ad, "FullScreenContentClosed", [fn = ad->events.closed] { fn(); },
                     static_cast<bool>(ad->events.closed));
        };
        hooks.ended = [self, weakAd] {
            auto c = self.lock();
            auto ad = weakAd.lock();
            if (!c || !ad) return;
            // The local strong pointer keeps the ad alive while the list drops its reference and
            // the session is released.
            std::erase(c->showing, ad);
            ad->run.reset();
        };
        // The panel shows what the ad pays: micros in dollars.
        ad->run = std::make_shared<FullscreenSession>(
            host,
            AdView{"AdMob", ad->rewarded ? "Rewarded" : "Interstitial", ad->unit, "SimAdapter",
                   static_cast<double>(ad->paidMicros) / 1e6},
            us, ad->rewarded, std::move(hooks));
        // Added before Start so that a hook fired during it finds the ad in the list. The entry
        // also keeps the ad alive if the game drops its handle mid-show.
        showing.push_back(ad);
        // The ended hook resets ad->run; this copy keeps the session alive until Start returns
        // even if that happens inside it.
        const std::shared_ptr<FullscreenSession> run = ad->run;
        run->Start();
    }

    void Destroy(const std::shared_ptr<AdMobAdState>& ad) {
        Call(std::string("Destroy") + ad->prefix(), ad->unit, {{"ad", ad->id()}});
        if (ad->destroyed) return;
        // Set before Abort, so events the abort raises are recorded as silenced instead of
        // reaching the game. A repeated Destroy is recorded but changes nothing.
        ad->destroyed = true;
        if (const std::shared_ptr<FullscreenSession> run = ad->run) {
            Note("destroyed_while_showing", ad->unit, {{"ad", ad->id()}});
            run->Abort();
        }
    }

    // Searches newest first and skips ads not yet displayed or already closed, so with stacked ads
    // the scripted close, reward and click act on the uppermost open one.
    std::shared_ptr<AdMobAdState> Top() const {
        for (auto it = showing.rbegin(); it != showing.rend(); ++it)
            if ((*it)->run && (*it)->run->displayed() && !(*it)->run->closed()) return *it;
        return nullptr;
    }
};

namespace {

// The game's handle; the SDK may be gone before the game lets go of it.
template <class Base>
class SimAd : public Base {
public:
    SimAd(const std::shared_ptr<SimAdMob::Core>& core, std::shared_ptr<AdMobAdState> st) : core_(core), st_(std::move(st)) {}

    // Once the core is gone the answer is false and no record is written.
    bool CanShowAd() override {
        auto c = core_.lock();
        const bool can = c && c->CanShow(*st_);
        if (c) c->Call(std::string("CanShowAd"), st_->unit, {{"ad", st_->id()}, {"result", can}});
        return can;
    }
    void Destroy() override {
        if (auto c = core_.lock())
            c->Destroy(st_);
        else
            st_->destroyed = true;
    }
    // The unit goes through the JSON writer to be quoted and escaped; the id is just "sim-" and
    // digits, so it is inserted directly.
    std::string ResponseInfoText() override {
        return R"({"responseId":")" + st_->id() + R"(","adapter":"SimAdapter","unit":)" +
               nlohmann::json(st_->unit).dump() + "}";
    }
    void SetEvents(FullScreenContentEvents events) override {
        if (auto c = core_.lock()) c->Call("SetEvents", st_->unit, [&] {
            nlohmann::json j = Registered(events);
            j["ad"] = st_->id();
            return j;
        }());
        // Replaces the whole set, so a handler left empty in the new one is no longer called. The
        // move comes last because the record above still reads events.
        st_->events = std::move(events);
    }

protected:
    std::weak_ptr<SimAdMob::Core> core_;
    std::shared_ptr<AdMobAdState> st_;
};

class SimInterstitialAd final : public SimAd<IInterstitialAd> {
public:
    using SimAd::SimAd;
    void Show() override {
        if (auto c = core_.lock()) c->Show(st_, {});
    }
};

class SimRewardedAd final : public SimAd<IRewardedAd> {
public:
    using SimAd::SimAd;
    void Show(std::function<void(const AdReward&)> onReward) override {
        if (auto c = core_.lock()) c->Show(st_, std::move(onReward));
    }
};

}  // namespace

// The core must be owned by a shared_ptr, because its methods use weak_from_this for scheduled
// work.
SimAdMob::SimAdMob(AdHost& host) : core_(std::make_shared<Core>(host)) {}

SimAdMob::~SimAdMob() = default;

void SimAdMob::Initialize(std::function<void(const InitializationStatus&)> done) {
    Core& c = *core_;
    const int call = ++c.initCalls;
    c.Call("Initialize", "", {{"call", call}});
    // Leaves the state at None, so later loads keep being noted as before_init.
    if (c.spec.init.never) {
        c.Note("init_never", "", {{"call", call}});
        return;
    }
    if (c.init == Core::Init::None) {
        c.init = Core::Init::Pending;
        // With a latency of 300 ms, calls at 0 s and 0.1 s both complete at 0.3 s, and one at 1 s
        // is due at 1 s.
        c.initDue = c.host.now() + c.spec.init.latencyMs / 1000.0;
    }
    // The first call completes after the latency; a later one with the first
    // if that is still due, else at once.
    const double due = c.init == Core::Init::Pending ? c.initDue : c.host.now();
    std::weak_ptr<Core> self = core_;
    c.host.At(due, [self, call, done = std::move(done)] {
        auto c = self.lock();
        if (!c) return;
        // Set before the callback is delivered, so loads started inside it are not noted as
        // before_init.
        c->init = Core::Init::Done;
        const bool reg = static_cast<bool>(done);
        c->Deliver("InitializeCompleted", "", {{"call", call}}, c->spec.callbacksOnWorker,
                   [done] { done(InitializationStatus{}); }, reg);
    });
}

void SimAdMob::LoadInterstitial(const std::string& unit,
                                std::function<void(std::shared_ptr<IInterstitialAd>, std::optional<LoadAdError>)> done) {
    core_->Load<SimInterstitialAd>(unit, false, std::move(done));
}

void SimAdMob::LoadRewarded(const std::string& unit,
                            std::function<void(std::shared_ptr<IRewardedAd>, std::optional<LoadAdError>)> done) {
    core_->Load<SimRewardedAd>(unit, true, std::move(done));
}

// Creates the unit's cursor if it has none yet, so steps can be queued before the first load.
void SimAdMob::EnqueueLoad(const std::string& unit, LoadStep step) {
    core_->Note("enqueue_load", unit);
    core_->cursors[unit].enqueued.push_back(std::move(step));
}

// Returns false when no ad is displayed and open; otherwise the session decides. The local run
// keeps the session alive if closing it triggers the ended hook.
bool SimAdMob::CloseFullscreen(bool watched) {
    const auto ad = core_->Top();
    if (!ad) return false;
    const std::shared_ptr<FullscreenSession> run = ad->run;
    core_->Note("close_fullscreen", ad->unit, {{"ad", ad->id()}, {"watched", watched}});
    return run->Close(watched);
}

bool SimAdMob::FireReward(bool onWorker) {
    const auto ad = core_->Top();
    if (!ad) return false;
    const std::shared_ptr<FullscreenSession> run = ad->run;
    return run->FireReward(onWorker);
}

// True means an open ad was found, not that the game had a click handler.
bool SimAdMob::ClickFullscreen() {
    const auto ad = core_->Top();
    if (!ad) return false;
    auto fn = ad->events.clicked;
    const bool reg = static_cast<bool>(fn);
    core_->Event(ad, "Clicked", [fn] { fn(); }, reg);
    return true;
}

bool SimAdMob::initialized() const { return core_->init == Core::Init::Done; }
// True from the start of a show until its session ends, so it can hold before the ad is displayed,
// when the close, reward and click methods still find nothing.
bool SimAdMob::fullscreenShowing() const { return !core_->showing.empty(); }

}  // namespace svc::sim
