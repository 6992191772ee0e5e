/*
 * Plays an ad mediation SDK from a scenario's script. The public methods forward to a shared Core,
 * which records the call, picks an outcome and, where one is due, queues it with host.At to come
 * back later as a listener callback. The queued closures hold weak pointers, so they do nothing
 * once the Core is gone. A load is accepted only after InitializeSdk has completed, and a show
 * needs a load that filled. Full-screen units have a load state per format and unit, while the
 * script cursors are shared by unit id; running shows live in sessions and banners follow a
 * refresh cycle of their own.
 */
#include "services/sim/SimMax.h"

#include <array>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "services/sim/AdPresenter.h"
#include "services/sim/SimAdShared.h"

namespace svc::sim {

namespace {

// The values index both kFormats and Core::listeners, so their order must match the rows of
// kFormats, and a new format needs a row there and a larger listeners array.
enum class Format { AppOpen, Inter, Rewarded, Banner };

struct FormatNames {
    const char* info;   // AdInfo.adFormat
    const char* op;     // callback record prefix
    const char* view;   // AdView.format
};
constexpr std::array<FormatNames, 4> kFormats = {{
    {"APPOPEN", "AppOpen", "App open"},
    {"INTER", "Interstitial", "Interstitial"},
    {"REWARDED", "Rewarded", "Rewarded"},
    {"BANNER", "Banner", "Banner"},
}};
const FormatNames& Names(Format f) { return kFormats[static_cast<size_t>(f)]; }

// The unit is left out because Deliver writes it to the record's own "unit" field.
nlohmann::json InfoJson(const AdInfo& info) {
    return {{"format", info.adFormat}, {"revenue", JsonNumber(info.revenue)}, {"network", info.networkName}};
}

// A name that is not a known code becomes Unspecified, so a scenario with such a name still
// produces a failure callback.
MaxErrorCode CodeOf(const std::string& name) { return MaxErrorCodeFromName(name).value_or(MaxErrorCode::Unspecified); }

// Text for the "outcome" field of a load record. NullAd and Error carry no code of their own, so
// they are spelled with the code Load reports for them: NullAd is "fail:NoFill" here and
// MaxErrorCode::NoFill there. Change both places together.
std::string StepText(const LoadStep& s) {
    switch (s.kind) {
        case LoadStep::Kind::Fill: return "fill";
        case LoadStep::Kind::Never: return "never";
        case LoadStep::Kind::Fail: return "fail:" + s.code;
        case LoadStep::Kind::NullAd: return "fail:NoFill";
        case LoadStep::Kind::Error: return "fail:Unspecified";
    }
    return "fill";
}

}  // namespace

// Owned through a shared_ptr so that queued work can hold a weak_ptr and check at run time whether
// the SDK still exists. The main-thread state has no lock of its own. References into units,
// cursors and banners survive later insertions because std::map does not move its elements;
// pointers into sessions do not.
struct SimMax::Core : std::enable_shared_from_this<SimMax::Core> {
    // Only Idle accepts a load and only Ready can be shown. A failed load and a used-up ad both
    // lead back to Idle.
    enum class LoadState { Idle, Loading, Ready };
    struct FsUnit {
        LoadState state = LoadState::Idle;
        AdInfo info;
        uint64_t serial = 0;  // the current load; older completions are dropped
    };
    // One show in progress. unit and info are copies from the time of the show, so a click still
    // reports the ad on screen after the unit has loaded another one.
    struct Session {
        uint64_t id;
        std::shared_ptr<FullscreenSession> run;
        Format format;
        std::string unit;
        AdInfo info;
    };
    // An impression needs both shown (set by ShowBanner) and loaded (set by a filled cycle),
    // whichever comes first. drawn is set by the first impression, and serial tells the current
    // refresh chain from older ones.
    struct Banner {
        bool shown = false, loaded = false, drawn = false;
        uint64_t serial = 0;
        size_t revenueIndex = 0;
    };
    // Pending lasts for good when the scenario says that init never answers.
    enum class Init { None, Pending, Done };

    // Held by reference, so the AdHost must outlive this object.
    AdHost& host;
    const SdkSpec& spec;
    // The thread that constructs the SDK counts as the main thread in call records.
    std::thread::id mainThread = std::this_thread::get_id();

    std::function<void(const SdkConfiguration&)> initCallback;
    Init init = Init::None;
    std::array<MaxAdListener, 4> listeners;
    // The same unit id used in two formats has two load states here, but one cursor below, so both
    // formats advance the same script.
    std::map<std::pair<Format, std::string>, FsUnit> units;
    std::map<std::string, UnitCursor> cursors;
    // In order of their shows, newest last; Top relies on this.
    std::vector<Session> sessions;
    uint64_t nextSession = 0;
    std::map<std::string, Banner> banners;
    // Non-empty while a consent answer is awaited.
    std::function<void(const std::optional<std::string>&)> consentDone;

    explicit Core(AdHost& h) : host(h), spec(h.scenario().max) {}

    const char* CallerThread() const { return std::this_thread::get_id() == mainThread ? "main" : "other"; }

    // Records a call with the thread it really came from. extra is merged last, so a key in it
    // that equals a standard field replaces that field.
    void Call(const std::string& op, const std::string& unit, nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json r = {{"svc", "max"}, {"kind", "call"}, {"op", op}, {"thread", CallerThread()}};
        if (!unit.empty()) r["unit"] = unit;
        for (auto& [k, v] : extra.items()) r[k] = v;
        host.Record(std::move(r));
    }

    // For things that the callbacks alone would not explain, such as a load that is ignored. The
    // thread is written as a constant, so call this on the main thread only.
    void Note(const std::string& op, const std::string& unit, nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json r = {{"svc", "max"}, {"kind", "note"}, {"op", op}, {"thread", "main"}};
        if (!unit.empty()) r["unit"] = unit;
        for (auto& [k, v] : extra.items()) r[k] = v;
        host.Record(std::move(r));
    }

    // Records the callback (stamped here, on the main thread) and runs it on
    // its delivery thread; an unregistered callback is recorded as such.
    void Deliver(const std::string& op, const std::string& unit, nlohmann::json extra, bool onWorker,
                 std::function<void()> call, bool registered) {
        nlohmann::json r = {{"svc", "max"}, {"kind", "cb"}, {"op", op}, {"thread", onWorker ? "worker" : "main"}};
        if (!unit.empty()) r["unit"] = unit;
        for (auto& [k, v] : extra.items()) r[k] = v;
        if (!registered) r["registered"] = false;
        // Written before the callback runs or is handed over, so SDK calls made from inside the
        // callback come after it in the log.
        host.Record(std::move(r));
        // Invoking an empty std::function throws, so an unregistered callback ends here.
        if (!registered) return;
        if (onWorker)
            host.OnWorker(AdSdk::Max, std::move(call));
        else
            call();
    }

    // One callback of a format's listener, with (unit, info).
    void DeliverInfo(Format f, const char* name,
                     std::function<void(const std::string&, const AdInfo&)> MaxAdListener::*member,
                     const std::string& unit, const AdInfo& info) {
        // The function is copied out of the listener, so a callback may install a new listener
        // while it runs. The member pointer picks the callback, and the record's op joins the
        // format's prefix with name: "Interstitial" and "Loaded" give "InterstitialLoaded".
        auto fn = listeners[static_cast<size_t>(f)].*member;
        // Read before fn is moved into the closure below, because a moved-from function no longer
        // tells whether a callback was set.
        const bool reg = static_cast<bool>(fn);
        Deliver(std::string(Names(f).op) + name, unit, {{"info", InfoJson(info)}}, spec.callbacksOnWorker,
                [fn = std::move(fn), unit, info] { fn(unit, info); }, reg);
    }

    void DeliverLoadFailed(Format f, const std::string& unit, const ErrorInfo& e) {
        auto fn = listeners[static_cast<size_t>(f)].loadFailed;
        const bool reg = static_cast<bool>(fn);
        Deliver(std::string(Names(f).op) + "LoadFailed", unit,
                {{"error", {{"code", std::string(Name(e.code))}, {"message", e.message}}}}, spec.callbacksOnWorker,
                [fn = std::move(fn), unit, e] { fn(unit, e); }, reg);
    }

    // info is the loaded ad, or a placeholder with zero revenue and no network when Show found
    // nothing ready.
    void DeliverDisplayFailed(Format f, const std::string& unit, const ErrorInfo& e, const AdInfo& info) {
        auto fn = listeners[static_cast<size_t>(f)].displayFailed;
        const bool reg = static_cast<bool>(fn);
        Deliver(std::string(Names(f).op) + "DisplayFailed", unit,
                {{"error", {{"code", std::string(Name(e.code))}, {"message", e.message}}}, {"info", InfoJson(info)}},
                spec.callbacksOnWorker, [fn = std::move(fn), unit, e, info] { fn(unit, e, info); }, reg);
    }

    // The thread comes from the caller and not from spec.callbacksOnWorker, so a reward can arrive
    // on either thread whatever the scenario sets for the other callbacks.
    void DeliverReward(const std::string& unit, const AdInfo& info, bool onWorker) {
        auto fn = listeners[static_cast<size_t>(Format::Rewarded)].receivedReward;
        const bool reg = static_cast<bool>(fn);
        const Reward reward{"sim_reward", 1};
        Deliver("RewardedReceivedReward", unit,
                {{"reward", {{"label", reward.label}, {"amount", reward.amount}}}, {"info", InfoJson(info)}}, onWorker,
                [fn = std::move(fn), unit, reward, info] { fn(unit, reward, info); }, reg);
    }

    // --- full-screen ---

    void Load(Format f, const std::string& unit, const char* op) {
        FsUnit& u = units[{f, unit}];
        // A load before init has completed is answered with a failure but leaves the unit Idle and
        // its script unused, so a retry after init starts at the step this one would have taken.
        if (init != Init::Done) {
            Call(op, unit);
            Note("before_init", unit, {{"format", Names(f).info}});
            std::weak_ptr<Core> self = weak_from_this();
            host.At(host.now(), [self, f, unit] {
                if (auto c = self.lock())
                    c->DeliverLoadFailed(f, unit, {MaxErrorCode::Unspecified, "SDK not initialized"});
            });
            return;
        }
        // A load while Loading or Ready gets no callback and uses up no scripted step. After a
        // Never step the unit stays Loading, so its later loads end here too.
        if (u.state != LoadState::Idle) {
            Call(op, unit);
            Note("redundant_load", unit,
                 {{"format", Names(f).info}, {"state", u.state == LoadState::Loading ? "Loading" : "Ready"}});
            return;
        }
        const UnitSpec& us = UnitOf(spec, unit);
        UnitCursor& cur = cursors[unit];
        std::mt19937_64& gen = host.Generator(unit);
        // Chosen at the time of the call, so the call record can name the outcome and the script
        // follows the order of the loads, not of their completions.
        const LoadStep step = NextLoad(us, cur, gen);
        Call(op, unit, {{"outcome", StepText(step)}});
        u.state = LoadState::Loading;
        const uint64_t serial = ++u.serial;
        if (step.kind == LoadStep::Kind::Never) return;  // stays Loading: no callback ever
        const int latency = NextLatencyMs(us, cur, step);
        const bool fill = step.kind == LoadStep::Kind::Fill;
        // Revenue is drawn only for a fill, so a failed load leaves the revenue cursor where it
        // was: fill, fail, fill makes two draws, not three.
        const double revenue = fill ? NextRevenue(us.revenue, cur.revenue, gen) : 0.0;
        ErrorInfo err;
        if (!fill) {
            // Only a Fail step names its code. These cases must agree with StepText, which wrote
            // the same outcome to the call record.
            err.code = step.kind == LoadStep::Kind::Fail    ? CodeOf(step.code)
                       : step.kind == LoadStep::Kind::NullAd ? MaxErrorCode::NoFill
                                                             : MaxErrorCode::Unspecified;
            err.message = "Simulated " + std::string(Name(err.code));
        }
        std::weak_ptr<Core> self = weak_from_this();
        // The latency is in milliseconds and host.At takes seconds: 1500 gives now + 1.5. The
        // outcome is captured by value, and the unit is looked up again when the closure runs.
        host.At(host.now() + latency / 1000.0, [self, f, unit, serial, fill, revenue, err, network = us.network] {
            auto c = self.lock();
            if (!c) return;
            FsUnit& u = c->units[{f, unit}];
            if (u.serial != serial || u.state != LoadState::Loading) return;
            if (fill) {
                // The state changes before the callback, so a listener may show the ad from inside
                // Loaded. The failure branch does the same, which lets a listener start a new load
                // from inside LoadFailed.
                u.state = LoadState::Ready;
                u.info = AdInfo{unit, Names(f).info, revenue, network};
                c->DeliverInfo(f, "Loaded", &MaxAdListener::loaded, unit, u.info);
            } else {
                u.state = LoadState::Idle;
                c->DeliverLoadFailed(f, unit, err);
            }
        });
    }

    // Looks the unit up with find, so asking about one that was never loaded adds no entry. Only
    // the load state counts: another ad on screen does not make the answer false.
    bool IsReady(Format f, const std::string& unit, const char* op) {
        const auto it = units.find({f, unit});
        const bool ready = it != units.end() && it->second.state == LoadState::Ready;
        Call(op, unit, {{"result", ready}});
        return ready;
    }

    // Queues a DisplayFailed callback for the current time. info is captured by value because the
    // unit may have loaded another ad before the closure runs.
    void FailShowLater(Format f, const std::string& unit, MaxErrorCode code, const AdInfo& info) {
        std::weak_ptr<Core> self = weak_from_this();
        host.At(host.now(), [self, f, unit, code, info] {
            if (auto c = self.lock())
                c->DeliverDisplayFailed(f, unit, {code, "Simulated " + std::string(Name(code))}, info);
        });
    }

    // The checks run in a fixed order: is the ad ready, is another full-screen ad up, what does
    // the show script say. A show refused by the first two leaves the unit's state and its show
    // script untouched; past them the ad is spent.
    void Show(Format f, const std::string& unit, const char* op) {
        Call(op, unit);
        FsUnit& u = units[{f, unit}];
        if (u.state != LoadState::Ready) {
            const ShowRule rule = ParseShowRule(spec.notReady);
            Note("not_ready", unit, {{"format", Names(f).info}});
            // The scenario decides whether the app hears of it. No ad exists at this point, so the
            // info names just the unit and format.
            if (!rule.silent) FailShowLater(f, unit, CodeOf(rule.code), AdInfo{unit, Names(f).info, 0, ""});
            return;
        }
        if (host.fullscreenUp() > 0) {
            const ShowRule rule = ParseShowRule(spec.concurrent);
            // A stacking rule lets the show go on over the ad that is already up, which is how
            // sessions can hold more than one entry.
            if (!rule.stack) {
                Note("concurrent", unit, {{"format", Names(f).info}, {"up", host.fullscreenUp()}});
                if (!rule.silent) FailShowLater(f, unit, CodeOf(rule.code), u.info);
                return;  // the ad stays Ready
            }
        }
        const UnitSpec& us = UnitOf(spec, unit);
        UnitCursor& cur = cursors[unit];
        const ShowStep step = NextShow(us, cur);
        // Copied because a new load of this unit may overwrite u.info while the show is still
        // running.
        const AdInfo info = u.info;
        u.state = LoadState::Idle;  // the ad is used up by this show
        // Fail and Silent are handled after the ad was spent, so the app has to load again in both
        // cases. Silent gives it no callback to react to.
        if (step.kind == ShowStep::Kind::Fail) {
            FailShowLater(f, unit, CodeOf(step.code), info);
            return;
        }
        if (step.kind == ShowStep::Kind::Silent) {
            Note("silent", unit, {{"format", Names(f).info}});
            return;
        }
        AdInfo paid = info;
        // With a paid script the amount in RevenuePaid may differ from the one in Loaded.
        // Displayed, Hidden and the ad's view keep the loaded amount; without a script all of them
        // agree.
        if (us.paidRevenue) paid.revenue = NextRevenue(*us.paidRevenue, cur.paid, host.Generator(unit));

        std::weak_ptr<Core> self = weak_from_this();
        FullscreenSession::Hooks hooks;
        hooks.displayed = [self, f, unit, info, paid] {
            auto c = self.lock();
            if (!c) return;
            // One hook delivers both, so Displayed is issued before RevenuePaid.
            c->DeliverInfo(f, "Displayed", &MaxAdListener::displayed, unit, info);
            c->DeliverInfo(f, "RevenuePaid", &MaxAdListener::revenuePaid, unit, paid);
        };
        // Other formats leave the reward hook empty.
        if (f == Format::Rewarded) {
            hooks.reward = [self, unit, info](bool onWorker) {
                if (auto c = self.lock()) c->DeliverReward(unit, info, onWorker);
            };
        }
        hooks.hidden = [self, f, unit, info] {
            if (auto c = self.lock()) c->DeliverInfo(f, "Hidden", &MaxAdListener::hidden, unit, info);
        };
        const uint64_t id = ++nextSession;
        // Erases by id because positions in the vector shift when another session ends first. This
        // drops the session's shared_ptr, so code that is working inside the run must hold its
        // own.
        hooks.ended = [self, id] {
            if (auto c = self.lock()) std::erase_if(c->sessions, [id](const Session& s) { return s.id == id; });
        };
        auto run = std::make_shared<FullscreenSession>(
            host, AdView{"MAX", Names(f).view, unit, info.networkName, info.revenue}, us, f == Format::Rewarded,
            std::move(hooks));
        // Added before Start, so a hook that fires during Start already finds the session in the
        // list.
        sessions.push_back({id, run, f, unit, info});
        run->Start();
    }

    // The newest session that is on screen. Those not displayed yet or already closed are skipped,
    // so an older ad underneath can be the result. The pointer is valid only until sessions
    // changes; copy what is needed before anything that may close the ad.
    Session* Top() {
        for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
            if (it->run->displayed() && !it->run->closed()) return &*it;
        return nullptr;
    }

    // --- banner ---

    void BannerCycle(const std::string& unit, uint64_t serial) {
        auto it = banners.find(unit);
        if (it == banners.end() || it->second.serial != serial) return;
        Banner& b = it->second;
        const BannerSpec& bs = spec.banner;
        const std::string network = UnitOf(spec, unit).network;
        if (bs.fill) {
            b.loaded = true;
            // Revenue is zero here because the amount is drawn later, per impression.
            DeliverInfo(Format::Banner, "Loaded", &MaxAdListener::loaded, unit, AdInfo{unit, "BANNER", 0, network});
            // A banner filled before it was shown gets its impression from ShowBanner instead.
            if (b.shown) BannerImpression(unit);
        } else {
            DeliverLoadFailed(Format::Banner, unit, {MaxErrorCode::NoFill, "Simulated NoFill"});
        }
        // Runs after a failed load as well. With a first load at 2 s and refreshSeconds 30, the
        // cycles come at about 2, 32 and 62 s; zero or less means a single load.
        if (bs.refreshSeconds > 0) {
            std::weak_ptr<Core> self = weak_from_this();
            host.At(host.now() + bs.refreshSeconds, [self, unit, serial] {
                if (auto c = self.lock()) c->BannerCycle(unit, serial);
            });
        }
    }

    // The banner is loaded and shown: draw it (once) and pay for this impression.
    void BannerImpression(const std::string& unit) {
        Banner& b = banners[unit];
        const UnitSpec& us = UnitOf(spec, unit);
        // Each impression draws from the banner's own revenue script, not from the unit's.
        // revenueIndex belongs to the unit's banner, so several banners advance separately.
        const double revenue = NextRevenue(spec.banner.revenue, b.revenueIndex, host.Generator(unit));
        const AdInfo info{unit, "BANNER", revenue, us.network};
        if (!b.drawn) {
            // Set even when there is no presenter, so a run without a display still pays, counts
            // the banner as shown and accepts clicks on it.
            b.drawn = true;
            if (AdPresenter* p = host.presenter()) {
                std::weak_ptr<Core> self = weak_from_this();
                p->ShowBanner(AdView{"MAX", "Banner", unit, us.network, revenue}, [self, unit] {
                    if (auto c = self.lock()) c->ClickBanner(unit);
                });
            }
        }
        DeliverInfo(Format::Banner, "RevenuePaid", &MaxAdListener::revenuePaid, unit, info);
    }

    // Serves clicks from the presenter as well as those from the control interface. A banner that
    // has had no impression cannot be clicked.
    bool ClickBanner(const std::string& unit) {
        const auto it = banners.find(unit);
        if (it == banners.end() || !it->second.drawn) return false;
        DeliverInfo(Format::Banner, "Clicked", &MaxAdListener::clicked, unit,
                    AdInfo{unit, "BANNER", 0, UnitOf(spec, unit).network});
        return true;
    }

    bool AnswerConsent(bool accepted) {
        if (!consentDone) return false;
        auto done = std::move(consentDone);
        // Emptied explicitly because a moved-from std::function is left in an unspecified state. A
        // second answer then finds nothing open and returns false.
        consentDone = {};
        Deliver("CmpCompleted", "", {{"accepted", accepted}}, spec.callbacksOnWorker,
                [done = std::move(done)] { done(std::nullopt); }, static_cast<bool>(done));
        return true;
    }
};


SimMax::SimMax(AdHost& host) : core_(std::make_shared<Core>(host)) {}
SimMax::~SimMax() = default;

namespace {
// Lists the callbacks that are set. One missing from this list shows up later with "registered":
// false when its event occurs.
nlohmann::json Registered(const MaxAdListener& l) {
    nlohmann::json names = nlohmann::json::array();
    const std::pair<const char*, bool> all[] = {
        {"loaded", static_cast<bool>(l.loaded)},         {"loadFailed", static_cast<bool>(l.loadFailed)},
        {"displayed", static_cast<bool>(l.displayed)},   {"displayFailed", static_cast<bool>(l.displayFailed)},
        {"hidden", static_cast<bool>(l.hidden)},         {"clicked", static_cast<bool>(l.clicked)},
        {"revenuePaid", static_cast<bool>(l.revenuePaid)}, {"receivedReward", static_cast<bool>(l.receivedReward)}};
    for (const auto& [name, set] : all)
        if (set) names.push_back(name);
    return {{"callbacks", names}};
}

const char* GeographyName(ConsentGeography g) {
    switch (g) {
        case ConsentGeography::Gdpr: return "Gdpr";
        case ConsentGeography::Other: return "Other";
        case ConsentGeography::Unknown: break;
    }
    return "Unknown";
}

// The match is exact, so "gdpr" in lower case gives Unknown.
ConsentGeography GeographyOf(const std::string& s) {
    if (s == "Gdpr") return ConsentGeography::Gdpr;
    if (s == "Other") return ConsentGeography::Other;
    return ConsentGeography::Unknown;
}
}  // namespace

void SimMax::SetSdkInitializedCallback(std::function<void(const SdkConfiguration&)> cb) {
    core_->Call("SetSdkInitializedCallback", "");
    // Read when init completes, so it may still be set or replaced while init is pending. One set
    // after that is not called.
    core_->initCallback = std::move(cb);
}

void SimMax::InitializeSdk() {
    Core& c = *core_;
    c.Call("InitializeSdk", "");
    // Pending counts as started too, so a second call cannot revive an init that never answers.
    if (c.init != Core::Init::None) {
        c.Note("already_initializing", "");
        return;
    }
    c.init = Core::Init::Pending;
    if (c.spec.init.never) {
        c.Note("init_never", "");
        return;
    }
    std::weak_ptr<Core> self = core_;
    c.host.At(c.host.now() + c.spec.init.latencyMs / 1000.0, [self] {
        auto c = self.lock();
        if (!c) return;
        // Set before the callback, so loads made from inside it are accepted.
        c->init = Core::Init::Done;
        const SdkConfiguration cfg{GeographyOf(c->spec.init.geography)};
        auto fn = c->initCallback;
        const bool reg = static_cast<bool>(fn);
        c->Deliver("SdkInitialized", "", {{"geography", GeographyName(cfg.consentFlowUserGeography)}},
                   c->spec.callbacksOnWorker, [fn = std::move(fn), cfg] { fn(cfg); }, reg);
    });
}

void SimMax::ShowCmpForExistingUser(std::function<void(const std::optional<std::string>& error)> done) {
    Core& c = *core_;
    c.Call("ShowCmpForExistingUser", "", {{"answer", c.spec.consentAnswer}});
    // A new request takes the place of an open one, whose callback is dropped without being
    // called.
    if (c.consentDone) c.Note("consent_replaced", "");
    c.consentDone = std::move(done);
    std::weak_ptr<Core> self = core_;
    if (c.spec.consentAnswer == "player") {
        if (AdPresenter* p = c.host.presenter())
            p->ShowConsent([self](bool accepted) {
                if (auto c = self.lock()) c->AnswerConsent(accepted);
            });
        return;  // the player (or the timeline) answers
    }
    // Only "reject" declines; other values that reach this line accept.
    const bool accept = c.spec.consentAnswer != "reject";
    c.host.At(c.host.now() + c.spec.consentLatencyMs / 1000.0, [self, accept] {
        if (auto c = self.lock()) c->AnswerConsent(accept);
    });
}

// In all four setters Registered must read the listener before it is moved. The new listener
// replaces the old one as a whole, so a callback left empty in it is no longer delivered.
void SimMax::SetAppOpenListener(MaxAdListener l) {
    core_->Call("SetAppOpenListener", "", Registered(l));
    core_->listeners[static_cast<size_t>(Format::AppOpen)] = std::move(l);
}
void SimMax::SetInterstitialListener(MaxAdListener l) {
    core_->Call("SetInterstitialListener", "", Registered(l));
    core_->listeners[static_cast<size_t>(Format::Inter)] = std::move(l);
}
void SimMax::SetRewardedListener(MaxAdListener l) {
    core_->Call("SetRewardedListener", "", Registered(l));
    core_->listeners[static_cast<size_t>(Format::Rewarded)] = std::move(l);
}
void SimMax::SetBannerListener(MaxAdListener l) {
    core_->Call("SetBannerListener", "", Registered(l));
    core_->listeners[static_cast<size_t>(Format::Banner)] = std::move(l);
}

// The wrappers pass their own interface name as op, so the record shows the call as the app made
// it while the formats share one implementation.
void SimMax::LoadAppOpenAd(const std::string& unit) { core_->Load(Format::AppOpen, unit, "LoadAppOpenAd"); }
bool SimMax::IsAppOpenAdReady(const std::string& unit) { return core_->IsReady(Format::AppOpen, unit, "IsAppOpenAdReady"); }
void SimMax::ShowAppOpenAd(const std::string& unit) { core_->Show(Format::AppOpen, unit, "ShowAppOpenAd"); }

void SimMax::LoadInterstitial(const std::string& unit) { core_->Load(Format::Inter, unit, "LoadInterstitial"); }
bool SimMax::IsInterstitialReady(const std::string& unit) {
    return core_->IsReady(Format::Inter, unit, "IsInterstitialReady");
}
void SimMax::ShowInterstitial(const std::string& unit) { core_->Show(Format::Inter, unit, "ShowInterstitial"); }

void SimMax::LoadRewardedAd(const std::string& unit) { core_->Load(Format::Rewarded, unit, "LoadRewardedAd"); }
bool SimMax::IsRewardedAdReady(const std::string& unit) {
    return core_->IsReady(Format::Rewarded, unit, "IsRewardedAdReady");
}
void SimMax::ShowRewardedAd(const std::string& unit) { core_->Show(Format::Rewarded, unit, "ShowRewardedAd"); }

void SimMax::CreateBanner(const std::string& unit, BannerPosition) {
    Core& c = *core_;
    c.Call("CreateBanner", unit, {{"position", "BottomCenter"}});
    // Unlike Load, a create before init is only noted; the banner still goes on to load.
    if (c.init != Core::Init::Done) c.Note("before_init", unit, {{"format", "BANNER"}});
    Core::Banner& b = c.banners[unit];
    const uint64_t serial = ++b.serial;  // a second create restarts the banner's loads
    // shown and drawn are kept, so a banner that was already shown pays on its next fill without
    // another ShowBanner and without being drawn again.
    b.loaded = false;
    std::weak_ptr<Core> self = core_;
    c.host.At(c.host.now() + c.spec.banner.loadLatencyMs / 1000.0, [self, unit, serial] {
        if (auto c = self.lock()) c->BannerCycle(unit, serial);
    });
}

void SimMax::SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) {
    core_->Call("SetBannerExtraParameter", unit, {{"key", key}, {"value", value}});
}

void SimMax::ShowBanner(const std::string& unit) {
    Core& c = *core_;
    c.Call("ShowBanner", unit);
    const auto it = c.banners.find(unit);
    if (it == c.banners.end()) {
        c.Note("show_uncreated", unit);
        return;
    }
    // A repeated show returns here, so it does not pay for a second impression.
    if (it->second.shown) return;
    it->second.shown = true;
    // Not loaded yet means that the next filled cycle makes the impression.
    if (it->second.loaded) c.BannerImpression(unit);
}

float SimMax::GetScreenDensity() {
    // 160 dpi counts as density 1, so 320 dpi gives 2.
    const float density = eng::Screen::dpi() / 160.f;
    core_->Call("GetScreenDensity", "", {{"result", density}});
    return density;
}

void SimMax::EnqueueLoad(const std::string& unit, LoadStep step) {
    core_->Note("enqueue_load", unit);
    // Creates the unit's cursor when needed, so steps may be queued before its first load. Several
    // are kept in the order they were added. A load already under way has chosen its step and is
    // not affected.
    core_->cursors[unit].enqueued.push_back(std::move(step));
}

bool SimMax::CloseFullscreen(bool watched) {
    Core::Session* top = core_->Top();
    if (!top) return false;
    const std::shared_ptr<FullscreenSession> run = top->run;  // alive through its own close
    // Noted before Close, so the record precedes those of the callbacks that closing causes.
    core_->Note("close_fullscreen", top->unit, {{"watched", watched}});
    return run->Close(watched);
}

bool SimMax::FireReward(bool onWorker) {
    Core::Session* top = core_->Top();
    if (!top) return false;
    // Keeps the run alive if the reward callback closes the ad, which can erase its session.
    const std::shared_ptr<FullscreenSession> run = top->run;
    return run->FireReward(onWorker);
}

// Reports the click with the info saved at the time of the show; the ad stays up.
bool SimMax::ClickFullscreen() {
    Core::Session* top = core_->Top();
    if (!top) return false;
    core_->DeliverInfo(top->format, "Clicked", &MaxAdListener::clicked, top->unit, top->info);
    return true;
}

bool SimMax::ClickBanner(const std::string& unit) { return core_->ClickBanner(unit); }
bool SimMax::AnswerConsent(bool accepted) { return core_->AnswerConsent(accepted); }

bool SimMax::initialized() const { return core_->init == Core::Init::Done; }
// True from Show until the session's ended hook, so also before the ad appears and while it is
// closing. Top is stricter.
bool SimMax::fullscreenShowing() const { return !core_->sessions.empty(); }
bool SimMax::bannerCreated(const std::string& unit) const { return core_->banners.count(unit) > 0; }
// drawn is needed as well: a banner that was asked for but has not filled yet is not on screen.
bool SimMax::bannerShown(const std::string& unit) const {
    const auto it = core_->banners.find(unit);
    return it != core_->banners.end() && it->second.shown && it->second.drawn;
}

}  // namespace svc::sim
