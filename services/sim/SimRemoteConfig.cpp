/*
 * Plays a remote configuration service from a scenario: service calls are recorded in the ads log,
 * and asynchronous answers are scheduled on the hub's main lane. Values move through three maps: a
 * successful fetch fills fetched_, activation copies it to active_, and GetValue looks in active_
 * before defaults_. A fetch alone therefore changes nothing that GetValue returns. Only active_ is
 * written to disk, and the constructor reads it back.
 */
#include "services/sim/SimRemoteConfig.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "services/sim/SimHub.h"
#include "services/sim/SimLog.h"

namespace svc::sim {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* TaskName(TaskOutcome t) {
    switch (t) {
        case TaskOutcome::Completed: return "completed";
        case TaskOutcome::Faulted: return "faulted";
        case TaskOutcome::Cancelled: return "cancelled";
    }
    return "completed";
}

json InfoJson(const FetchInfo& i) {
    // Both tables are indexed by the enum's numeric value, so their order must match the enum
    // declarations.
    static const char* kStatus[] = {"Success", "Failure", "Pending"};
    static const char* kReason[] = {"Invalid", "Throttled", "Error"};
    json j{{"lastFetchStatus", kStatus[static_cast<int>(i.lastFetchStatus)]}};
    if (i.lastFetchStatus == FetchInfo::LastFetchStatus::Failure)
        j["lastFetchFailureReason"] = kReason[static_cast<int>(i.lastFetchFailureReason)];
    // Tested on the reason, not the status: a "pending" fetch after a throttled one changes only
    // the status, so the end time is still reported.
    if (i.lastFetchFailureReason == FetchInfo::FetchFailureReason::Throttled)
        j["throttledEndTime"] = i.throttledEndTime.ToString();
    // A year of 1 or less counts as "no fetch time", and the field is left out.
    if (i.fetchTime.year > 1) j["fetchTime"] = i.fetchTime.ToString();
    return j;
}

std::string Text(const DefaultValue& v) {
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) return json(*d).dump();
    return std::get<std::string>(v);
}

json Call(const char* op) { return json{{"svc", "remote_config"}, {"kind", "call"}, {"op", op}}; }
json Callback(const char* op) { return json{{"svc", "remote_config"}, {"kind", "cb"}, {"op", op}}; }

}  // namespace

SimRemoteConfig::SimRemoteConfig(SimHub& hub) : hub_(hub) {
    for (const FetchSpec& f : hub_.scenario().remoteConfig.fetches) queue_.push_back(f);
    // The previous run's activated values, as the real service keeps them.
    const std::string path = StatePath();
    std::error_code ec;
    // With no data directory or no state file, the run starts with an empty active layer and logs
    // no error.
    if (path.empty() || !fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Parsing without exceptions turns bad JSON into a discarded value. is_object() is false for
    // it, so broken text and a wrong shape end in the same error branch.
    json doc = json::parse(text.str(), nullptr, false);
    bool ok = doc.is_object() && doc.contains("active") && doc["active"].is_object();
    if (ok)
        for (auto it = doc["active"].begin(); it != doc["active"].end(); ++it) {
            // One value that isn't a string rejects the whole file. Entries copied before it are
            // cleared below, so active_ is not left half loaded.
            if (!it.value().is_string()) {
                ok = false;
                break;
            }
            active_[it.key()] = it.value().get<std::string>();
        }
    if (!ok) {
        active_.clear();
        eng::Debug::LogError("Simulated remote configuration: " + path +
                             " is not {\"active\": {key: text}}; starting without activated values");
    }
}

// An empty result means the log has no directory; the callers take it as "do not persist".
std::string SimRemoteConfig::StatePath() const {
    const std::string& dir = hub_.log().dir();
    return dir.empty() ? std::string() : (fs::path(dir) / "remote_config_state.json").string();
}

// A failed write is only logged: active_ stays in effect for this run, but the next run won't see
// it.
void SimRemoteConfig::Persist() {
    const std::string path = StatePath();
    if (path.empty()) return;
    std::string error;
    if (!eng::WriteTextFileAtomic(path, json{{"active", active_}}.dump(2) + "\n", error)) eng::Debug::LogError("Simulated remote configuration: " + error);
}

// fetched_ is dropped too, or the next activation would bring the forgotten values back. Defaults,
// fetch info and queued fetches stay.
void SimRemoteConfig::ResetPersisted() {
    active_.clear();
    fetched_.reset();
    const std::string path = StatePath();
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
}

// std::from_chars accepts neither leading blanks nor a plus sign, so both are stripped first: "
// +1.5 " gives 1.5.
std::optional<double> SimRemoteConfig::ToDouble(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    // The plus goes only when no second sign follows; otherwise "+-5" would become "-5" and pass
    // as a number. A lone "+" stays and fails to parse.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double d = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The number must use up the whole text: "12abc" parses as 12 but stops before the end, so it
    // is refused.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return d;
}

// An empty file name is a success with no values, and activating that result empties the active
// layer. Failures return nullopt and fill `error`.
std::optional<std::map<std::string, std::string>> SimRemoteConfig::ReadServed(const std::string& file,
                                                                              std::string& error) {
    std::map<std::string, std::string> values;
    if (file.empty()) return values;  // nothing served
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot read the file";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) {
        error = file + ": not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
        error = file + ": expected {\"values\": {key: value}}";
        return std::nullopt;
    }
    // A misspelt top-level key fails the read instead of being silently ignored.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "values" && it.key() != "about") {
            error = file + ": unknown key '" + it.key() + "'";
            return std::nullopt;
        }
    for (auto it = doc["values"].begin(); it != doc["values"].end(); ++it) {
        const json& v = it.value();
        // A skipped key is absent from the active layer after activation, so GetValue falls back
        // to its default.
        if (v.is_null()) continue;
        // Strings are copied directly because dump() would add quotes. The text "5" and the number
        // 5 both end up as 5.
        if (v.is_string()) values[it.key()] = v.get<std::string>();
        else if (v.is_boolean()) values[it.key()] = v.get<bool>() ? "true" : "false";
        else values[it.key()] = v.dump();  // numbers: shortest text; objects/arrays: compact JSON
    }
    return values;
}

void SimRemoteConfig::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    const auto& spec = hub_.scenario().remoteConfig;
    json rec = Call("CheckAndFixDependenciesAsync");
    rec["status"] = spec.dependency;
    hub_.log().Write(SimLog::File::Ads, std::move(rec));
    // The call is on record, but `done` is dropped and the caller waits forever.
    if (spec.dependency == "never") return;
    const DependencyStatus status = DependencyStatusFromName(spec.dependency).value_or(DependencyStatus::UnavailableOther);
    // The closure holds `this`, so this object must still exist when the hub runs it.
    hub_.Schedule(spec.dependencyLatencyMs / 1000.0, Lane::Main, [this, status, done = std::move(done)] {
        json cb = Callback("DependencyChecked");
        cb["status"] = std::string(Name(status));
        hub_.log().Write(SimLog::File::Ads, std::move(cb));
        if (done) done(status);
    });
}

// Takes effect before it returns, despite the name. The log keeps the native types, while
// defaults_ holds texts so that both value layers read alike.
void SimRemoteConfig::SetDefaultsAsync(std::map<std::string, DefaultValue> defaults) {
    const bool merge = hub_.scenario().remoteConfig.defaultsMode == "merge";
    json rec = Call("SetDefaultsAsync");
    json table = json::object();
    for (const auto& [k, v] : defaults) {
        if (auto i = std::get_if<int64_t>(&v)) table[k] = *i;
        else if (auto d = std::get_if<double>(&v)) table[k] = *d;
        else table[k] = std::get<std::string>(v);
    }
    rec["defaults"] = std::move(table);
    rec["mode"] = merge ? "merge" : "replace";
    hub_.log().Write(SimLog::File::Ads, std::move(rec));
    // With a=1, b=2 stored and b=3 passed, "merge" leaves a=1, b=3; replacing leaves only b=3.
    if (!merge) defaults_.clear();
    for (const auto& [k, v] : defaults) defaults_[k] = Text(v);
}

// Each queued entry is used once; when the queue is empty, the scenario's default answers every
// further fetch.
FetchSpec SimRemoteConfig::NextFetch() {
    if (queue_.empty()) return hub_.scenario().remoteConfig.fetchDefault;
    FetchSpec f = queue_.front();
    queue_.pop_front();
    return f;
}

void SimRemoteConfig::EnqueueFetch(FetchSpec spec) { queue_.push_back(std::move(spec)); }

// Shorthand that sets only the outcome word, which Complete later expands into a task result and
// an info state.
void SimRemoteConfig::EnqueueFetch(const std::string& outcome) {
    FetchSpec f;
    f.outcome = outcome;
    queue_.push_back(f);
}

void SimRemoteConfig::FetchAsync(double cacheExpirationSeconds, std::function<void(TaskOutcome)> done) {
    // The entry is taken at the call, so overlapping fetches get entries in call order even if
    // their latencies finish them in another. The cache expiration is only logged: a repeated call
    // still uses up an entry.
    const FetchSpec spec = NextFetch();
    json rec = Call("FetchAsync");
    rec["cache_expiration_s"] = cacheExpirationSeconds;
    if (spec.outcome.empty()) {
        rec["task"] = spec.task;
        rec["info"] = spec.info;
    } else {
        rec["outcome"] = spec.outcome;
    }
    hub_.log().Write(SimLog::File::Ads, std::move(rec));
    ++inFlight_;
    if (spec.outcome == "never") return;  // stays in flight for the whole run
    hub_.Schedule(spec.latencyMs / 1000.0, Lane::Main, [this, spec, done = std::move(done)] { Complete(spec, done); });
}

void SimRemoteConfig::Complete(const FetchSpec& spec, const std::function<void(TaskOutcome)>& done) {
    // Lowered before anything else, so a continuation that calls Info() no longer sees this fetch
    // as in flight.
    --inFlight_;
    std::string task = spec.task, info = spec.info;
    if (!spec.outcome.empty()) {
        const std::string& o = spec.outcome;
        // `task` is what the continuation receives and `info` is what Info() reports. "throttled"
        // gives faulted/throttled; a word not listed here gives completed/pending.
        if (o == "success") task = "completed", info = "success";
        else if (o == "error") task = "faulted", info = "error";
        else if (o == "throttled") task = "faulted", info = "throttled";
        else if (o == "cancelled") task = "cancelled", info = "unchanged";
        else task = "completed", info = "pending";
    }
    json cb = Callback("FetchCompleted");
    if (info == "success") {
        std::string error;
        // The document is read when the fetch completes, so edits made during the latency are
        // picked up.
        auto served = ReadServed(hub_.scenario().remoteConfig.servedFile, error);
        if (served) {
            fetched_ = std::move(*served);
            cb["values"] = fetched_->size();
        } else {
            // An unreadable served document is a failed fetch, said in the record and the log.
            eng::Debug::LogError("Simulated remote configuration: " + error + "; the fetch fails");
            cb["error"] = error;
            // Overrides the planned success. fetched_ keeps the values of the last good fetch,
            // which can still be activated.
            task = "faulted";
            info = "error";
        }
    }
    const eng::LocalDateTime now = eng::LocalDateTime::Now();
    // "unchanged", used for a cancelled fetch, matches no branch and leaves info_ as it was.
    if (info == "success") {
        info_.lastFetchStatus = FetchInfo::LastFetchStatus::Success;
        // Clearing the reason also stops InfoJson from reporting an old throttle end time.
        info_.lastFetchFailureReason = FetchInfo::FetchFailureReason::Invalid;
        info_.fetchTime = now;
    } else if (info == "error") {
        info_.lastFetchStatus = FetchInfo::LastFetchStatus::Failure;
        info_.lastFetchFailureReason = FetchInfo::FetchFailureReason::Error;
    } else if (info == "throttled") {
        info_.lastFetchStatus = FetchInfo::LastFetchStatus::Failure;
        info_.lastFetchFailureReason = FetchInfo::FetchFailureReason::Throttled;
        info_.throttledEndTime = now.AddSeconds(spec.throttleSeconds);
    } else if (info == "pending") {
        info_.lastFetchStatus = FetchInfo::LastFetchStatus::Pending;
    }
    const TaskOutcome outcome = task == "faulted"     ? TaskOutcome::Faulted
                                : task == "cancelled" ? TaskOutcome::Cancelled
                                                      : TaskOutcome::Completed;
    cb["task"] = TaskName(outcome);
    cb["info"] = InfoJson(info_);
    hub_.log().Write(SimLog::File::Ads, std::move(cb));
    if (done) done(outcome);
}

FetchInfo SimRemoteConfig::Info() {
    // Pending is set on a copy, so the stored status returns once no fetch is in flight. A "never"
    // fetch keeps it pending for good.
    FetchInfo i = info_;
    if (hub_.scenario().remoteConfig.infoPendingWhileInFlight && inFlight_ > 0)
        i.lastFetchStatus = FetchInfo::LastFetchStatus::Pending;
    json rec = Call("Info");
    rec["result"] = InfoJson(i);
    hub_.log().Write(SimLog::File::Ads, std::move(rec));
    return i;
}

// fetched_ is kept after use, so activating again without a new fetch reports changed = false.
// With nothing fetched, active_ stays as it is.
void SimRemoteConfig::Activate(const std::function<void(bool)>& done) {
    bool changed = false;
    if (fetched_) {
        changed = *fetched_ != active_;
        active_ = *fetched_;
        Persist();
    }
    json cb = Callback("Activated");
    cb["changed"] = changed;
    hub_.log().Write(SimLog::File::Ads, std::move(cb));
    if (done) done(changed);
}

void SimRemoteConfig::ActivateAsync(std::function<void(bool)> done) {
    const std::string& mode = hub_.scenario().remoteConfig.activate;
    json rec = Call("ActivateAsync");
    rec["mode"] = mode;
    hub_.log().Write(SimLog::File::Ads, std::move(rec));
    if (mode == "never") return;
    if (mode == "sync") {
        // Applies at the call; the continuation comes at the next pump, as a task's would.
        bool changed = false;
        // GetValue returns the new values as soon as ActivateAsync returns, before `done` runs.
        if (fetched_) {
            changed = *fetched_ != active_;
            active_ = *fetched_;
            Persist();
        }
        hub_.Schedule(0, Lane::Main, [this, changed, done = std::move(done)] {
            json cb = Callback("Activated");
            cb["changed"] = changed;
            hub_.log().Write(SimLog::File::Ads, std::move(cb));
            if (done) done(changed);
        });
        return;
    }
    // Reads the milliseconds after the first colon: a mode ending in ":250" waits 0.25 s. Without
    // a colon, npos + 1 wraps to 0 and the whole text is read as the number.
    const int ms = std::stoi(mode.substr(mode.find(':') + 1));
    // Activates whatever has been fetched by the end of the delay, including a fetch that
    // completes during it.
    hub_.Schedule(ms / 1000.0, Lane::Main, [this, done = std::move(done)] { Activate(done); });
}

// Presence decides the layer, not content: an active empty string still hides a default.
// DoubleValue is empty when the text isn't a number, while a key found nowhere gives 0.
ConfigValue SimRemoteConfig::GetValue(const std::string& key) {
    ConfigValue v;
    if (auto it = active_.find(key); it != active_.end()) {
        v.StringValue = it->second;
        v.source = ConfigValue::ValueSource::Remote;
        v.DoubleValue = ToDouble(v.StringValue);
    } else if (auto d = defaults_.find(key); d != defaults_.end()) {
        v.StringValue = d->second;
        v.source = ConfigValue::ValueSource::Default;
        v.DoubleValue = ToDouble(v.StringValue);
    } else {
        v.source = ConfigValue::ValueSource::Static;
        v.DoubleValue = 0.0;  // the real service reads 0 for a key in no layer
    }
    static const char* kSource[] = {"static", "default", "remote"};
    json rec = Call("GetValue");
    rec["key"] = key;
    rec["source"] = kSource[static_cast<int>(v.source)];
    rec["value"] = v.StringValue;
    hub_.log().Write(SimLog::File::Ads, std::move(rec));
    return v;
}

}  // namespace svc::sim
