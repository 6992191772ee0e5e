/*
 * Turns the JSON text of a scenario into a checked Scenario. Default() finds the stock file and
 * calls Load(), which reads the file and hands its text and folder to Parse(); Parse() starts from
 * the values of Fresh() and lets Reader::Document() walk the tree. Reader methods take a value,
 * its dotted path and an output, and return false once a message is in the shared error string;
 * callers pass that false straight up. Keys that are present overwrite, absent ones keep what the
 * output already held, so the order of reading matters where one part is copied into another.
 */
#include "services/sim/Scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Asset.h"
#include "services/MaxSdk.h"
#include "services/RemoteConfigService.h"

namespace svc::sim {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A short rendering of a value for an error message.
std::string Show(const json& v) {
    std::string s = v.dump();
    // Keeps messages short: a dump of 50 bytes is cut to its first 37 plus three dots, 40 in all.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// Builds the path shown in messages: "max" and "units" give "max.units", and at the document's
// root the key stands alone.
std::string Join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }
// Counts from zero, so the third timeline entry is "timeline[2]".
std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Walks one scenario document; the first fault ends the walk with `error` set.
class Reader {
public:
    // `error` is kept by reference and must outlive the Reader; `baseDir` matters only to File(),
    // so a caller that reads no file names can pass an empty one.
    Reader(std::string& error, std::string baseDir) : error_(error), baseDir_(std::move(baseDir)) {}

    // The result is false in each case, so a check can report and leave with one `return
    // Fail(...)`. An empty path stands for the document itself and gets no prefix.
    bool Fail(const std::string& path, const std::string& what) {
        error_ = path.empty() ? what : path + ": " + what;
        return false;
    }

    // `j` must be an object whose keys are all in `known`.
    bool Keys(const json& j, const std::string& path, std::initializer_list<std::string_view> known) {
        if (!j.is_object()) return Fail(path, "expected an object, got " + Show(j));
        // The JSON library keeps object keys sorted, so with several unknown keys the first in
        // that order is named, not the first in the file. Refusing unknown keys turns a misspelled
        // setting into an error instead of a silent default.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find(known.begin(), known.end(), it.key()) == known.end())
                return Fail(path, "unknown key '" + it.key() + "'");
        return true;
    }

    // With the default limits a negative number is refused, which suits the millisecond fields.
    // The cast below loses nothing as long as `lo` and `hi` lie within the range of int; a caller
    // passing wider limits would break that. `out` changes only on success.
    bool Int(const json& v, const std::string& path, int& out, int64_t lo = 0,
             int64_t hi = std::numeric_limits<int>::max()) {
        int64_t n = 0;
        if (!Int64(v, path, n, lo, hi)) return false;
        out = static_cast<int>(n);
        return true;
    }

    // Takes only numbers written as integers: 5 passes, while 5.0 is stored as floating point and
    // refused. `hi` must not be negative, because it is also compared as unsigned. `out` may
    // already hold the refused value when this returns false, so it must not be used then.
    bool Int64(const json& v, const std::string& path, int64_t& out, int64_t lo, int64_t hi) {
        const auto range = [&] {
            return Fail(path, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                                  ", got " + Show(v));
        };
        if (v.is_number_integer()) {
            if (v.is_number_unsigned()) {
                const auto u = v.get<uint64_t>();
                // Tested before the cast: 18446744073709551615 would turn into -1 as a signed
                // number and could then pass a range that allows negatives.
                if (u > static_cast<uint64_t>(hi)) return range();
                out = static_cast<int64_t>(u);
            } else {
                out = v.get<int64_t>();
            }
            // Checks the lower limit for both kinds of integer, and the upper one for the signed
            // kind.
            if (out < lo || out > hi) return range();
            return true;
        }
        return range();
    }

    // Integers are accepted here as well, and both limits are inclusive. As in Int64(), `out` is
    // written before the range check and means nothing after a failure.
    bool Number(const json& v, const std::string& path, double& out, double lo, double hi) {
        if (!v.is_number()) return Fail(path, "expected a number, got " + Show(v));
        out = v.get<double>();
        // NaN compares false with both limits, so without the finite test it would pass.
        if (!std::isfinite(out) || out < lo || out > hi) {
            std::ostringstream os;
            os << "expected a number from " << lo << " to " << hi << ", got " << Show(v);
            return Fail(path, os.str());
        }
        return true;
    }

    bool Bool(const json& v, const std::string& path, bool& out) {
        if (!v.is_boolean()) return Fail(path, "expected true or false, got " + Show(v));
        out = v.get<bool>();
        return true;
    }

    bool Text(const json& v, const std::string& path, std::string& out) {
        if (!v.is_string()) return Fail(path, "expected a text, got " + Show(v));
        out = v.get<std::string>();
        return true;
    }

    bool OneOf(const json& v, const std::string& path, std::string& out, std::initializer_list<std::string_view> allowed) {
        std::string list;
        // Builds the choices for the message, for example 'ok', 'never'.
        for (auto a : allowed) list += (list.empty() ? "'" : ", '") + std::string(a) + "'";
        // The type test comes first because reading a non-text value as a string throws.
        if (!v.is_string() || std::find(allowed.begin(), allowed.end(), v.get<std::string>()) == allowed.end())
            return Fail(path, "expected one of " + list + ", got " + Show(v));
        out = v.get<std::string>();
        return true;
    }

    // A regular file, relative names taken from the scenario's folder.
    bool File(const json& v, const std::string& path, std::string& out) {
        std::string name;
        if (!Text(v, path, name)) return false;
        if (name.empty()) return Fail(path, "empty file name");
        fs::path p(name);
        // An empty base folder leaves the name relative to the current directory.
        if (p.is_relative()) p = fs::path(baseDir_) / p;
        // The error_code form does not throw, so a path that cannot be examined is reported as a
        // missing file like the others.
        std::error_code ec;
        if (!fs::is_regular_file(p, ec)) return Fail(path, "no file '" + p.lexically_normal().string() + "'");
        // Stores the cleaned path: "../a/x.json" seen from /runs/b becomes /runs/a/x.json.
        out = p.lexically_normal().string();
        return true;
    }

    // --- pieces ----------------------------------------------------------------

    bool Revenue(const json& v, const std::string& path, RevenueSpec& out) {
        // Reads a single amount. JSON cannot write non-finite numbers, so these three come as
        // texts; the texts are matched exactly, and a number in quotes is refused.
        const auto one = [&](const json& e, const std::string& p, double& d) {
            if (e.is_string()) {
                const std::string s = e.get<std::string>();
                if (s == "NaN") d = std::numeric_limits<double>::quiet_NaN();
                else if (s == "Inf") d = std::numeric_limits<double>::infinity();
                else if (s == "-Inf") d = -std::numeric_limits<double>::infinity();
                else return Fail(p, "expected a number, \"NaN\", \"Inf\" or \"-Inf\", got " + Show(e));
                return true;
            }
            if (!e.is_number()) return Fail(p, "expected a number, \"NaN\", \"Inf\" or \"-Inf\", got " + Show(e));
            d = e.get<double>();
            return true;
        };
        // The JSON shape picks the kind: {"min": 0.01, "max": 0.05} is a Range, [0.01, "NaN"] a
        // List of two values, and a bare 0.02 or "Inf" a Fixed value, stored as a list of one.
        if (v.is_object()) {
            if (!Keys(v, path, {"min", "max"})) return false;
            // Filled in a local and copied at the end, so an override starts clean: a Range does
            // not keep the values of a List inherited from the defaults, and a fault leaves `out`
            // as it was.
            RevenueSpec r;
            r.kind = RevenueSpec::Kind::Range;
            if (!v.contains("min") || !v.contains("max")) return Fail(path, "a range needs both 'min' and 'max'");
            // The ends go through Number(), not `one`, so they must be finite: "NaN" is accepted
            // as a single amount or in a list, but not here. Equal ends are allowed.
            if (!Number(v["min"], Join(path, "min"), r.min, -1e9, 1e9)) return false;
            if (!Number(v["max"], Join(path, "max"), r.max, -1e9, 1e9)) return false;
            if (r.min > r.max) return Fail(path, "'min' is above 'max'");
            out = r;
            return true;
        }
        if (v.is_array()) {
            // A List therefore holds at least one value once it is read.
            if (v.empty()) return Fail(path, "an empty list");
            RevenueSpec r;
            r.kind = RevenueSpec::Kind::List;
            for (size_t i = 0; i < v.size(); ++i) {
                double d = 0;
                if (!one(v[i], Index(path, i), d)) return false;
                r.values.push_back(d);
            }
            out = r;
            return true;
        }
        RevenueSpec r;
        r.kind = RevenueSpec::Kind::Fixed;
        double d = 0;
        if (!one(v, path, d)) return false;
        r.values = {d};
        out = r;
        return true;
    }

    // "<word>" or "<word>@<ms>": splits off the latency.
    static bool SplitAt(std::string_view s, std::string_view& head, std::optional<int>& ms) {
        // "fill@250" gives the head "fill" and 250; plain "fill" gives the head and leaves `ms`
        // untouched. "fill@", "fill@-5" and "fill@2x" return false. The head is a view into `s`,
        // so the text must live as long as the head is used.
        const auto at = s.find('@');
        head = s.substr(0, at);
        if (at == std::string_view::npos) return true;
        const std::string_view num = s.substr(at + 1);
        int n = 0;
        auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), n);
        // The end pointer must reach the end of the text, since from_chars stops without an error
        // at the first character that is not a digit.
        if (ec != std::errc() || p != num.data() + num.size() || n < 0 || num.empty()) return false;
        ms = n;
        return true;
    }

    bool LoadScript(const json& v, const std::string& path, std::vector<LoadStep>& out, bool admob) {
        if (!v.is_array()) return Fail(path, "expected a list of script entries, got " + Show(v));
        const char* forms = admob ? "fill, never, null_ad, error, each with an optional @ms"
                                  : "fill, fail:<Code>, never, each with an optional @ms";
        // A script replaces the one copied from the defaults; without this the unit's entries
        // would be added after the inherited ones.
        out.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string p = Index(path, i);
            if (!v[i].is_string()) return Fail(p, std::string("bad script entry ") + Show(v[i]) + " (" + forms + ")");
            const std::string s = v[i].get<std::string>();
            const auto bad = [&] { return Fail(p, "bad script entry '" + s + "' (" + forms + ")"); };
            // A new step for each entry, so a latency or code from the previous one cannot carry
            // over.
            LoadStep step;
            std::string_view head;
            // Runs first, so the comparisons below see the word without its latency. `latencyMs`
            // stays empty when there is no '@'.
            if (!SplitAt(s, head, step.latencyMs)) return bad();
            // "never" is refused with a latency, as nothing would come after the wait. "null_ad"
            // and "error" belong to AdMob and the "fail:" form to MAX; used in the wrong section
            // they end in the last branch.
            if (head == "fill") step.kind = LoadStep::Kind::Fill;
            else if (head == "never" && !step.latencyMs) step.kind = LoadStep::Kind::Never;
            else if (admob && head == "null_ad") step.kind = LoadStep::Kind::NullAd;
            else if (admob && head == "error") step.kind = LoadStep::Kind::Error;
            else if (!admob && head.starts_with("fail:")) {
                step.kind = LoadStep::Kind::Fail;
                // "fail:NoFill@300" arrives here as "fail:NoFill" with 300 already stored;
                // dropping the five characters of the prefix leaves the code "NoFill".
                step.code = std::string(head.substr(5));
                // Unknown codes stop the load here, so a stored code is sure to have a
                // MaxErrorCode when it is looked up by name.
                if (!MaxErrorCodeFromName(step.code)) return Fail(p, "bad script entry '" + s + "': unknown error code '" + step.code + "'");
            } else {
                return bad();
            }
            out.push_back(step);
        }
        return true;
    }

    // Works like LoadScript() but knows no latency, so "ok@100" is refused. The two SDKs differ in
    // how a failure is written: MAX needs the name of an error code, while AdMob takes a whole
    // number or the bare word "fail".
    bool ShowScript(const json& v, const std::string& path, std::vector<ShowStep>& out, bool admob) {
        if (!v.is_array()) return Fail(path, "expected a list of show entries, got " + Show(v));
        const char* forms = admob ? "ok, fail, fail:<number>, silent" : "ok, fail:<Code>, silent";
        out.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string p = Index(path, i);
            if (!v[i].is_string()) return Fail(p, std::string("bad show entry ") + Show(v[i]) + " (" + forms + ")");
            const std::string s = v[i].get<std::string>();
            ShowStep step;
            if (s == "ok") step.kind = ShowStep::Kind::Ok;
            else if (s == "silent") step.kind = ShowStep::Kind::Silent;
            else if (admob && s == "fail") step.kind = ShowStep::Kind::Fail;
            else if (s.starts_with("fail:")) {
                step.kind = ShowStep::Kind::Fail;
                // Kept as text for both SDKs. AdMob's is checked as a number below but not
                // converted, and bare "fail" leaves the code as ShowStep sets it.
                step.code = s.substr(5);
                bool ok = false;
                if (admob) {
                    int n = 0;
                    auto [q, ec] = std::from_chars(step.code.data(), step.code.data() + step.code.size(), n);
                    // The whole text must be a number that fits an int: "fail:3" and "fail:-1"
                    // pass, "fail:" and "fail:3x" do not.
                    ok = ec == std::errc() && q == step.code.data() + step.code.size() && !step.code.empty();
                } else {
                    ok = MaxErrorCodeFromName(step.code).has_value();
                }
                if (!ok) return Fail(p, "bad show entry '" + s + "' (" + forms + ")");
            } else {
                return Fail(p, "bad show entry '" + s + "' (" + forms + ")");
            }
            out.push_back(step);
        }
        return true;
    }

    // `r` comes in with the inherited settings, so a unit can change `count` alone and keep the
    // timing of the defaults. It is changed in place and may be half updated when this fails.
    bool Reward(const json& v, const std::string& path, RewardSpec& r) {
        if (!Keys(v, path, {"when", "count", "thread", "order"})) return false;
        if (v.contains("when")) {
            const std::string p = Join(path, "when");
            const json& w = v["when"];
            const auto bad = [&] {
                return Fail(p, "expected \"after_ms:<N>\", \"on_close\" or \"never\", got " + Show(w));
            };
            if (!w.is_string()) return bad();
            const std::string s = w.get<std::string>();
            // "on_close" and "never" leave an inherited `afterMs` in place, so that field has a
            // meaning only together with AfterMs.
            if (s == "on_close") r.when = RewardSpec::When::OnClose;
            else if (s == "never") r.when = RewardSpec::When::Never;
            else if (s.starts_with("after_ms:")) {
                // Skips the nine characters of "after_ms:", so "after_ms:1500" gives 1500.
                const std::string_view num = std::string_view(s).substr(9);
                int n = 0;
                auto [q, ec] = std::from_chars(num.data(), num.data() + num.size(), n);
                if (ec != std::errc() || q != num.data() + num.size() || num.empty() || n < 0) return bad();
                r.when = RewardSpec::When::AfterMs;
                r.afterMs = n;
            } else {
                return bad();
            }
        }
        // Zero is allowed, and so are several rewards for one ad.
        if (v.contains("count") && !Int(v["count"], Join(path, "count"), r.count, 0, 100)) return false;
        std::string s;
        if (v.contains("thread")) {
            if (!OneOf(v["thread"], Join(path, "thread"), s, {"main", "worker"})) return false;
            r.onWorker = s == "worker";
        }
        if (v.contains("order")) {
            if (!OneOf(v["order"], Join(path, "order"), s, {"before_hidden", "after_hidden"})) return false;
            r.beforeHidden = s == "before_hidden";
        }
        return true;
    }

    // Both forms end as a list: 300 becomes {300} and [100, 900] keeps its order. After success
    // the list has at least one entry, and clearing it first makes a unit's latencies replace the
    // inherited ones.
    bool Latencies(const json& v, const std::string& path, std::vector<int>& out) {
        out.clear();
        if (v.is_array()) {
            if (v.empty()) return Fail(path, "an empty list");
            for (size_t i = 0; i < v.size(); ++i) {
                int n = 0;
                if (!Int(v[i], Index(path, i), n)) return false;
                out.push_back(n);
            }
            return true;
        }
        int n = 0;
        if (!Int(v, path, n)) return false;
        out.push_back(n);
        return true;
    }

    // Lays the keys of `v` over a UnitSpec that already holds values, and serves both a "defaults"
    // section and a single unit. An absent key keeps what is there; scripts, latencies and revenue
    // are replaced whole, while "reward" and "error" are merged key by key.
    bool Unit(const json& v, const std::string& path, UnitSpec& u, bool admob) {
        // The AdMob list has three keys more: paid_micros, error and expire_s. For MAX they are
        // refused here as unknown, which is why the blocks that read them further down need no
        // test of `admob`.
        if (admob) {
            if (!Keys(v, path, {"fill_rate", "load_latency_ms", "revenue", "paid_revenue", "network", "script",
                                "show_script", "close_after_ms", "close_button_after_ms", "reward", "paid_micros",
                                "error", "expire_s"}))
                return false;
        } else if (!Keys(v, path, {"fill_rate", "load_latency_ms", "revenue", "paid_revenue", "network", "script",
                                   "show_script", "close_after_ms", "close_button_after_ms", "reward"})) {
            return false;
        }
        if (v.contains("fill_rate") && !Number(v["fill_rate"], Join(path, "fill_rate"), u.fillRate, 0, 1)) return false;
        if (v.contains("load_latency_ms") && !Latencies(v["load_latency_ms"], Join(path, "load_latency_ms"), u.loadLatencyMs))
            return false;
        if (v.contains("revenue") && !Revenue(v["revenue"], Join(path, "revenue"), u.revenue)) return false;
        if (v.contains("paid_revenue")) {
            // Read into a local first, so the optional is set only by a value that passed.
            RevenueSpec r;
            if (!Revenue(v["paid_revenue"], Join(path, "paid_revenue"), r)) return false;
            u.paidRevenue = r;
        }
        if (v.contains("network") && !Text(v["network"], Join(path, "network"), u.network)) return false;
        if (v.contains("script") && !LoadScript(v["script"], Join(path, "script"), u.script, admob)) return false;
        if (v.contains("show_script") && !ShowScript(v["show_script"], Join(path, "show_script"), u.showScript, admob))
            return false;
        if (v.contains("close_after_ms")) {
            // Null and absent differ: with 3000 in the defaults, a unit that says null ends with
            // no value, and one that leaves the key out keeps 3000.
            if (v["close_after_ms"].is_null()) {
                u.closeAfterMs.reset();
            } else {
                int n = 0;
                if (!Int(v["close_after_ms"], Join(path, "close_after_ms"), n)) return false;
                u.closeAfterMs = n;
            }
        }
        if (v.contains("close_button_after_ms") &&
            !Int(v["close_button_after_ms"], Join(path, "close_button_after_ms"), u.closeButtonAfterMs))
            return false;
        if (v.contains("reward") && !Reward(v["reward"], Join(path, "reward"), u.reward)) return false;
        // The limits are those of the type, so negative amounts pass; only a number too large for
        // int64_t or one that is not an integer is refused.
        if (v.contains("paid_micros") &&
            !Int64(v["paid_micros"], Join(path, "paid_micros"), u.paidMicros, std::numeric_limits<int64_t>::min(),
                   std::numeric_limits<int64_t>::max()))
            return false;
        if (v.contains("error")) {
            const std::string p = Join(path, "error");
            const json& e = v["error"];
            if (!Keys(e, p, {"code", "message"})) return false;
            // Negative codes are allowed. A code given alone keeps the inherited message.
            if (e.contains("code") && !Int(e["code"], Join(p, "code"), u.errorCode, -1000000, 1000000)) return false;
            if (e.contains("message") && !Text(e["message"], Join(p, "message"), u.errorMessage)) return false;
        }
        if (v.contains("expire_s")) {
            // Null removes an inherited expiry, as with close_after_ms.
            if (v["expire_s"].is_null()) {
                u.expireSeconds.reset();
            } else {
                double d = 0;
                if (!Number(v["expire_s"], Join(path, "expire_s"), d, 0, 1e7)) return false;
                u.expireSeconds = d;
            }
        }
        return true;
    }

    bool Init(const json& v, const std::string& path, InitSpec& init, bool admob) {
        // Only MAX has a geography; with AdMob the key is refused here, so the check further down
        // does not need to ask which SDK it reads.
        if (admob ? !Keys(v, path, {"outcome", "latency_ms"}) : !Keys(v, path, {"outcome", "latency_ms", "geography"}))
            return false;
        std::string s;
        if (v.contains("outcome")) {
            if (!OneOf(v["outcome"], Join(path, "outcome"), s, {"ok", "never"})) return false;
            // Assigned from the comparison, so an explicit "ok" also sets the flag back to false.
            init.never = s == "never";
        }
        if (v.contains("latency_ms") && !Int(v["latency_ms"], Join(path, "latency_ms"), init.latencyMs)) return false;
        if (v.contains("geography") &&
            !OneOf(v["geography"], Join(path, "geography"), init.geography, {"Other", "Gdpr", "Unknown"}))
            return false;
        return true;
    }

    bool ThreadKey(const json& v, const std::string& path, bool& onWorker) {
        std::string s;
        if (!OneOf(v, path, s, {"main", "worker"})) return false;
        onWorker = s == "worker";
        return true;
    }

    bool Units(const json& v, const std::string& path, const UnitSpec& defaults, std::map<std::string, UnitSpec>& out,
               bool admob) {
        if (!v.is_object()) return Fail(path, "expected an object of units, got " + Show(v));
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key().empty()) return Fail(path, "an empty unit id");
            // Each unit starts as a full copy of the defaults and is then overlaid, so `defaults`
            // must be final when this runs. Later changes to the defaults do not reach units
            // already made.
            UnitSpec u = defaults;
            if (!Unit(it.value(), Join(path, it.key()), u, admob)) return false;
            out[it.key()] = std::move(u);
        }
        return true;
    }

    // Checks the answer to a show call that cannot go ahead. "stack" is accepted only where the
    // caller allows it, which is for concurrent ads and not for an ad that is not ready.
    bool MaxError(const json& v, const std::string& path, std::string& out, bool allowStack) {
        const auto bad = [&] {
            return Fail(path, std::string("expected \"fail:<Code>\"") + (allowStack ? " or \"stack\"" : "") + ", got " +
                                  Show(v));
        };
        if (!v.is_string()) return bad();
        const std::string s = v.get<std::string>();
        if (allowStack && s == "stack") {
            out = s;
            return true;
        }
        if (!s.starts_with("fail:") || !MaxErrorCodeFromName(std::string_view(s).substr(5))) return bad();
        // Keeps the "fail:" prefix, unlike LoadScript(), which stores the bare code; whoever reads
        // this field has to strip it.
        out = s;
        return true;
    }

    bool Max(const json& v, const std::string& path, SdkSpec& sdk) {
        if (!Keys(v, path, {"init", "callback_thread", "defaults", "units", "show", "banner", "consent"})) return false;
        if (v.contains("init") && !Init(v["init"], Join(path, "init"), sdk.init, false)) return false;
        if (v.contains("callback_thread") &&
            !ThreadKey(v["callback_thread"], Join(path, "callback_thread"), sdk.callbacksOnWorker))
            return false;
        // Read before "units", whatever their order in the file, because Units() copies the result
        // into each unit.
        if (v.contains("defaults") && !Unit(v["defaults"], Join(path, "defaults"), sdk.defaults, false)) return false;
        if (v.contains("units") && !Units(v["units"], Join(path, "units"), sdk.defaults, sdk.units, false)) return false;
        if (v.contains("show")) {
            const std::string p = Join(path, "show");
            const json& s = v["show"];
            if (!Keys(s, p, {"concurrent", "not_ready"})) return false;
            if (s.contains("concurrent") && !MaxError(s["concurrent"], Join(p, "concurrent"), sdk.concurrent, true))
                return false;
            if (s.contains("not_ready") && !MaxError(s["not_ready"], Join(p, "not_ready"), sdk.notReady, false))
                return false;
        }
        if (v.contains("banner")) {
            const std::string p = Join(path, "banner");
            const json& b = v["banner"];
            if (!Keys(b, p, {"fill", "load_latency_ms", "refresh_s", "revenue", "height_dp"})) return false;
            if (b.contains("fill") && !Bool(b["fill"], Join(p, "fill"), sdk.banner.fill)) return false;
            if (b.contains("load_latency_ms") && !Int(b["load_latency_ms"], Join(p, "load_latency_ms"), sdk.banner.loadLatencyMs))
                return false;
            // At least one second, so a refresh interval of zero cannot get through.
            if (b.contains("refresh_s") && !Number(b["refresh_s"], Join(p, "refresh_s"), sdk.banner.refreshSeconds, 1, 1e6))
                return false;
            if (b.contains("revenue") && !Revenue(b["revenue"], Join(p, "revenue"), sdk.banner.revenue)) return false;
            if (b.contains("height_dp") && !Int(b["height_dp"], Join(p, "height_dp"), sdk.banner.heightDp, 1, 1000))
                return false;
        }
        if (v.contains("consent")) {
            const std::string p = Join(path, "consent");
            const json& c = v["consent"];
            if (!Keys(c, p, {"answer", "latency_ms"})) return false;
            // "player" is accepted beside the two fixed answers, and the text is stored as
            // written.
            if (c.contains("answer") && !OneOf(c["answer"], Join(p, "answer"), sdk.consentAnswer, {"accept", "reject", "player"}))
                return false;
            if (c.contains("latency_ms") && !Int(c["latency_ms"], Join(p, "latency_ms"), sdk.consentLatencyMs)) return false;
        }
        return true;
    }

    // The same steps as Max() with fewer sections: "show", "banner" and "consent" are refused as
    // unknown keys. Here too the defaults come before the units.
    bool AdMob(const json& v, const std::string& path, SdkSpec& sdk) {
        if (!Keys(v, path, {"init", "callback_thread", "defaults", "units"})) return false;
        if (v.contains("init") && !Init(v["init"], Join(path, "init"), sdk.init, true)) return false;
        if (v.contains("callback_thread") &&
            !ThreadKey(v["callback_thread"], Join(path, "callback_thread"), sdk.callbacksOnWorker))
            return false;
        if (v.contains("defaults") && !Unit(v["defaults"], Join(path, "defaults"), sdk.defaults, true)) return false;
        if (v.contains("units") && !Units(v["units"], Join(path, "units"), sdk.defaults, sdk.units, true)) return false;
        return true;
    }

    bool Fetch(const json& v, const std::string& path, FetchSpec& f) {
        if (!v.is_object()) return Fail(path, "expected an object, got " + Show(v));
        // Either key selects the odd-pair form, in which the task's result and the fetch info are
        // set apart, for example "completed" with "throttled". Otherwise a single "outcome" covers
        // both. The key lists keep the forms from being mixed: "outcome" beside "task" is an
        // error.
        if (v.contains("task") || v.contains("info")) {
            if (!Keys(v, path, {"task", "info", "latency_ms"})) return false;
            if (!v.contains("task") || !v.contains("info")) return Fail(path, "the odd-pair form needs both 'task' and 'info'");
            if (!OneOf(v["task"], Join(path, "task"), f.task, {"completed", "faulted", "cancelled"})) return false;
            if (!OneOf(v["info"], Join(path, "info"), f.info, {"success", "error", "throttled", "pending", "unchanged"}))
                return false;
            // An empty outcome marks the odd-pair form, so `task` and `info` are to be used. Left
            // filled, it would look like the plain form.
            f.outcome.clear();
        } else {
            if (!Keys(v, path, {"outcome", "latency_ms", "throttle_s"})) return false;
            if (v.contains("outcome") && !OneOf(v["outcome"], Join(path, "outcome"), f.outcome,
                                                {"success", "error", "throttled", "cancelled", "pending", "never"}))
                return false;
            if (v.contains("throttle_s") && !Number(v["throttle_s"], Join(path, "throttle_s"), f.throttleSeconds, 0, 1e8))
                return false;
        }
        if (v.contains("latency_ms") && !Int(v["latency_ms"], Join(path, "latency_ms"), f.latencyMs)) return false;
        return true;
    }

    bool RemoteConfig(const json& v, const std::string& path, RemoteConfigSpec& rc) {
        if (!Keys(v, path, {"served", "dependency", "fetch_default", "fetches", "activate", "defaults_mode",
                            "info_pending_while_in_flight"}))
            return false;
        // Replaces the file that Fresh() may have found beside the scenario.
        if (v.contains("served") && !File(v["served"], Join(path, "served"), rc.servedFile)) return false;
        if (v.contains("dependency")) {
            const std::string p = Join(path, "dependency");
            const json& d = v["dependency"];
            if (!Keys(d, p, {"status", "latency_ms"})) return false;
            if (d.contains("status")) {
                const json& s = d["status"];
                // The type is tested first because get() throws on a value that is not text.
                // "never" is accepted beside the names known to DependencyStatusFromName().
                if (!s.is_string() || (s.get<std::string>() != "never" && !DependencyStatusFromName(s.get<std::string>())))
                    return Fail(Join(p, "status"), "expected a dependency status name or \"never\", got " + Show(s));
                rc.dependency = s.get<std::string>();
            }
            if (d.contains("latency_ms") && !Int(d["latency_ms"], Join(p, "latency_ms"), rc.dependencyLatencyMs))
                return false;
        }
        if (v.contains("fetch_default") && !Fetch(v["fetch_default"], Join(path, "fetch_default"), rc.fetchDefault))
            return false;
        if (v.contains("fetches")) {
            const std::string p = Join(path, "fetches");
            const json& l = v["fetches"];
            if (!l.is_array()) return Fail(p, "expected a list, got " + Show(l));
            for (size_t i = 0; i < l.size(); ++i) {
                FetchSpec f;  // each entry starts from the built-in values, not from fetch_default
                if (!Fetch(l[i], Index(p, i), f)) return false;
                rc.fetches.push_back(f);
            }
        }
        if (v.contains("activate")) {
            const std::string p = Join(path, "activate");
            const json& a = v["activate"];
            // "latency_ms:<N>" is a text and not an object, so the number has to be cut out and
            // checked by hand.
            const auto bad = [&] { return Fail(p, "expected \"sync\", \"latency_ms:<N>\" or \"never\", got " + Show(a)); };
            if (!a.is_string()) return bad();
            const std::string s = a.get<std::string>();
            if (s.starts_with("latency_ms:")) {
                // Skips the eleven characters of "latency_ms:", so "latency_ms:250" leaves "250".
                const std::string_view num = std::string_view(s).substr(11);
                int n = 0;
                auto [q, ec] = std::from_chars(num.data(), num.data() + num.size(), n);
                if (ec != std::errc() || q != num.data() + num.size() || num.empty() || n < 0) return bad();
            } else if (s != "sync" && s != "never") {
                return bad();
            }
            // The text is stored whole; the number parsed above serves only as a check and has to
            // be parsed again by the reader of this field.
            rc.activate = s;
        }
        if (v.contains("defaults_mode") &&
            !OneOf(v["defaults_mode"], Join(path, "defaults_mode"), rc.defaultsMode, {"replace", "merge"}))
            return false;
        if (v.contains("info_pending_while_in_flight") &&
            !Bool(v["info_pending_while_in_flight"], Join(path, "info_pending_while_in_flight"), rc.infoPendingWhileInFlight))
            return false;
        return true;
    }

    // Checks the arguments of each command while loading, so a mistake in a late entry shows
    // before the run starts and not in the middle of it. The arguments are kept as raw JSON in the
    // entry.
    bool Timeline(const json& v, const std::string& path, std::vector<TimelineEntry>& out) {
        if (!v.is_array()) return Fail(path, "expected a list, got " + Show(v));
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string p = Index(path, i);
            const json& e = v[i];
            if (!Keys(e, p, {"at_ms", "cmd", "args"})) return false;
            TimelineEntry t;
            if (!e.contains("at_ms") || !e.contains("cmd")) return Fail(p, "a timeline entry needs 'at_ms' and 'cmd'");
            if (!Int(e["at_ms"], Join(p, "at_ms"), t.atMs)) return false;
            if (!OneOf(e["cmd"], Join(p, "cmd"), t.cmd,
                       {"max.close_fullscreen", "admob.close_fullscreen", "consent.answer", "lifecycle.background",
                        "lifecycle.foreground", "rc.enqueue_fetch"}))
                return false;
            // A missing "args" becomes an empty object, so that the checks below can treat both
            // cases alike; an explicit null is still refused.
            t.args = e.contains("args") ? e["args"] : json::object();
            const std::string ap = Join(p, "args");
            // Only a place for Bool() to write to; the value is dropped, and the command reads its
            // own from `args`.
            bool b = false;
            if (t.cmd == "max.close_fullscreen" || t.cmd == "admob.close_fullscreen") {
                if (!Keys(t.args, ap, {"watched"})) return false;
                if (t.args.contains("watched") && !Bool(t.args["watched"], Join(ap, "watched"), b)) return false;
            } else if (t.cmd == "consent.answer") {
                if (!Keys(t.args, ap, {"accept"})) return false;
                if (t.args.contains("accept") && !Bool(t.args["accept"], Join(ap, "accept"), b)) return false;
            } else if (t.cmd == "rc.enqueue_fetch") {
                // Dropped after the check as well. The arguments of rc.enqueue_fetch follow the
                // same rules as an entry of "fetches".
                FetchSpec f;
                if (!Fetch(t.args, ap, f)) return false;
            } else if (!Keys(t.args, ap, {})) {
                // Reached by the two lifecycle commands, which take no arguments.
                return false;
            }
            out.push_back(std::move(t));
        }
        // Entries fire in time order; equal times in the order written.
        std::stable_sort(out.begin(), out.end(), [](const TimelineEntry& a, const TimelineEntry& b) { return a.atMs < b.atMs; });
        return true;
    }

    bool Clock(const json& v, const std::string& path, Scenario& s) {
        if (!Keys(v, path, {"start_local", "tz"})) return false;
        if (v.contains("start_local")) {
            std::string t;
            if (!Text(v["start_local"], Join(path, "start_local"), t)) return false;
            // Parsed only to check it; the text itself is stored.
            if (!ParseLocalDateTime(t))
                return Fail(Join(path, "start_local"), "expected a local time like \"2024-03-03T07:30:00\", got " + Show(v["start_local"]));
            s.clockStartLocal = t;
        }
        if (v.contains("tz")) {
            std::string tz;
            if (!Text(v["tz"], Join(path, "tz"), tz)) return false;
            // glibc quietly falls back to UTC for an unknown zone: check the zone database.
            const bool plain = !tz.empty() && tz.find("..") == std::string::npos && tz.front() != '/' &&
                               std::all_of(tz.begin(), tz.end(), [](char c) {
                                   // The cast is needed because isalnum is undefined for a
                                   // negative char, which bytes outside ASCII can be.
                                   return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' ||
                                          c == '-' || c == '+';
                               });
            std::error_code ec;
            // Zone names are joined to the database folder, so `plain` has to hold before the disk
            // is asked: it refuses empty names, a leading '/' and "..". "Europe/Paris" passes when
            // its file exists, while "Europe" is a folder and fails. UTC is accepted without a
            // file.
            if (!plain || (tz != "UTC" && !fs::is_regular_file(fs::path("/usr/share/zoneinfo") / tz, ec)))
                return Fail(Join(path, "tz"), "unknown time zone " + Show(v["tz"]));
            s.clockTz = tz;
        }
        return true;
    }

    bool Lifecycle(const json& v, const std::string& path, LifecycleSpec& l) {
        if (!Keys(v, path, {"fullscreen_backgrounds_app", "background_after_ms", "close_order"})) return false;
        if (v.contains("fullscreen_backgrounds_app") &&
            !Bool(v["fullscreen_backgrounds_app"], Join(path, "fullscreen_backgrounds_app"), l.fullscreenBackgroundsApp))
            return false;
        if (v.contains("background_after_ms") &&
            !Int(v["background_after_ms"], Join(path, "background_after_ms"), l.backgroundAfterMs))
            return false;
        if (v.contains("close_order")) {
            std::string s;
            if (!OneOf(v["close_order"], Join(path, "close_order"), s, {"hidden_then_foreground", "foreground_then_hidden"}))
                return false;
            // Without the key the flag keeps its built-in value; "foreground_then_hidden" sets it
            // to false.
            l.hiddenThenForeground = s == "hidden_then_foreground";
        }
        return true;
    }

    // The root has the empty path, so messages start with the section's name, as in "max.units".
    // The sections are read in this fixed order, which decides the fault reported when a document
    // has several.
    bool Document(const json& doc, Scenario& s) {
        if (!Keys(doc, "", {"about", "seed", "clock", "lifecycle", "max", "admob", "remote_config", "timeline"}))
            return false;
        // Checked to be a text and then dropped: it is a note for people and has no place in the
        // Scenario.
        std::string about;
        if (doc.contains("about") && !Text(doc["about"], "about", about)) return false;
        if (doc.contains("seed")) {
            const json& v = doc["seed"];
            // The parser stores a non-negative integer as unsigned, so the full uint64_t range is
            // open to a seed. The second test lets through a signed value that is not negative; -1
            // and 3.0 are refused.
            if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<int64_t>() >= 0))
                return Fail("seed", "expected a whole number >= 0, got " + Show(v));
            s.seed = v.get<uint64_t>();
        }
        if (doc.contains("clock") && !Clock(doc["clock"], "clock", s)) return false;
        if (doc.contains("lifecycle") && !Lifecycle(doc["lifecycle"], "lifecycle", s.lifecycle)) return false;
        if (doc.contains("max") && !Max(doc["max"], "max", s.max)) return false;
        if (doc.contains("admob") && !AdMob(doc["admob"], "admob", s.admob)) return false;
        if (doc.contains("remote_config") && !RemoteConfig(doc["remote_config"], "remote_config", s.remoteConfig))
            return false;
        if (doc.contains("timeline") && !Timeline(doc["timeline"], "timeline", s.timeline)) return false;
        return true;
    }

    const std::string& baseDir() const { return baseDir_; }

private:
    // The caller's string: it receives the message of the first fault.
    std::string& error_;
    std::string baseDir_;
};

// The scenario's built-in values that differ from the record defaults.
Scenario Fresh(const std::string& baseDir) {
    // These are set before the document is read, so keys in the file win over them.
    Scenario s;
    s.admob.init.latencyMs = 200;
    s.admob.callbacksOnWorker = true;
    // AdMob has no geography key, so the field stays empty for it.
    s.admob.init.geography.clear();
    std::error_code ec;
    const fs::path served = fs::path(baseDir) / "remote_config.json";
    // A remote_config.json beside the scenario is served without being named. With no base folder
    // the search is skipped; it would otherwise look in the current directory.
    if (!baseDir.empty() && fs::is_regular_file(served, ec)) s.remoteConfig.servedFile = served.lexically_normal().string();
    return s;
}

}  // namespace

// Nothing is merged here, since Units() has already laid each unit over the defaults; an id not
// listed gets the defaults themselves. The reference points into this SdkSpec and must not outlive
// it.
const UnitSpec& SdkSpec::Unit(const std::string& id) const {
    auto it = units.find(id);
    return it != units.end() ? it->second : defaults;
}

// Strict on purpose of a fixed layout: each field has its full width, "2024-3-3T07:30:00" is
// refused for its length, and there is no room for a zone suffix.
std::optional<eng::LocalDateTime> ParseLocalDateTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS[.mmm]
    if (text.size() != 19 && text.size() != 23) return std::nullopt;
    const auto num = [&](size_t at, size_t len, int& out) {
        auto [p, ec] = std::from_chars(text.data() + at, text.data() + at + len, out);
        // from_chars accepts a minus sign, so the first character must be a digit as well; the end
        // pointer refuses a field such as "1x".
        return ec == std::errc() && p == text.data() + at + len && std::isdigit(static_cast<unsigned char>(text[at]));
    };
    eng::LocalDateTime t;
    // The length test above makes these fixed positions valid to read.
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
    if (!num(0, 4, t.year) || !num(5, 2, t.month) || !num(8, 2, t.day) || !num(11, 2, t.hour) ||
        !num(14, 2, t.minute) || !num(17, 2, t.second))
        return std::nullopt;
    // ".250" gives 250; the short form leaves the milliseconds as LocalDateTime sets them.
    if (text.size() == 23 && (text[19] != '.' || !num(20, 3, t.millisecond))) return std::nullopt;
    // February has 29 here; the leap-year test below takes the day away again where needed.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table, and the order of the tests keeps that
    // index in range. The numbers cannot be negative after num(), so the times need only an upper
    // limit; a leap second (60) is refused.
    if (t.year < 1970 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > kDays[t.month - 1] || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    // Every fourth year except full centuries, unless they divide by 400: 2024 and 2000 are leap
    // years, 2100 is not.
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    if (t.month == 2 && t.day == 29 && !leap) return std::nullopt;
    return t;
}

// Lets a caller read one fetch entry outside a document, by the same rules as those in "fetches".
// `path` becomes the prefix of the message, and `error` is written only on failure, so the result
// tells whether it worked.
std::optional<FetchSpec> ParseFetchSpec(const nlohmann::json& j, const std::string& path, std::string& error) {
    Reader r(error, "");
    FetchSpec f;
    if (!r.Fetch(j, path, f)) return std::nullopt;
    return f;
}

std::optional<Scenario> Scenario::Parse(std::string_view text, const std::string& baseDir, std::string& error) {
    error.clear();
    // The last argument turns exceptions off: bad text gives a discarded value instead.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        // Re-parse with exceptions for the position of the fault.
        try {
            const json again = json::parse(text);
            (void)again;
        } catch (const json::parse_error& e) {
            error = std::string("not valid JSON: ") + e.what();
            return std::nullopt;
        }
        error = "not valid JSON";
        return std::nullopt;
    }
    Scenario s = Fresh(baseDir);
    Reader r(error, baseDir);
    // A fault drops the partly filled Scenario, so callers get a complete one or none.
    if (!r.Document(doc, s)) return std::nullopt;
    return s;
}

std::optional<Scenario> Scenario::Load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the file";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Made absolute, so the file names resolved from this folder do not depend on later changes of
    // the current directory.
    const std::string dir = fs::absolute(fs::path(file)).parent_path().string();
    return Parse(text.str(), dir, error);
}

std::optional<Scenario> Scenario::Default(std::string& error) {
    const std::string file = (fs::path(eng::Assets::root()) / "services" / "default.json").string();
    auto s = Load(file, error);
    // Messages from Load() do not name the file; it is added here because the caller did not
    // choose it.
    if (!s) error = file + ": " + error;
    return s;
}

}  // namespace svc::sim
