/*
 * Turns attribution calls into JSON records in the hub's attribution log. Every call collects its
 * objections to the arguments in a warnings array and then writes exactly one record, so bad input
 * is noted rather than refused. Start sets started_, which both tracking calls copy into their
 * records and use to mark the early ones as dropped; nothing here sets it back to false.
 */
#include "services/sim/SimAdjust.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include "services/sim/SimHub.h"
#include "services/sim/SimLog.h"

namespace svc::sim {

namespace {

bool GoodCurrency(const std::string& c) {
    return c.size() == 3 && std::all_of(c.begin(), c.end(), [](unsigned char x) { return x >= 'A' && x <= 'Z'; });
}

// Event tokens are 6 lower-case letters or digits.
bool GoodEventToken(const std::string& t) {
    return t.size() == 6 &&
           std::all_of(t.begin(), t.end(), [](unsigned char x) { return std::islower(x) || std::isdigit(x); });
}

// Adds to the caller's array and returns nothing, so further checks can append after it. isfinite
// is needed beside the sign test: NaN < 0 is false and positive infinity is not below 0, so both
// would pass without it.
void RevenueWarnings(double revenue, const std::string& currency, nlohmann::json& w) {
    if (!std::isfinite(revenue) || revenue < 0) w.push_back("revenue is not a finite number >= 0");
    if (!GoodCurrency(currency)) w.push_back("currency '" + currency + "' is not 3 upper-case letters");
}

}  // namespace

// "abc123" becomes "****23", while "ab" becomes "****" because its last 2 characters would be the
// whole token.
std::string SimAdjust::Mask(const std::string& token) {
    return token.size() < 3 ? std::string("****") : "****" + token.substr(token.size() - 2);
}

void SimAdjust::Start(const AdjustConfig& config) {
    nlohmann::json w = nlohmann::json::array();
    if (config.appToken.empty()) w.push_back("empty app token");
    if (config.environment != "sandbox" && config.environment != "production")
        w.push_back("environment '" + config.environment + "' is not sandbox or production");
    nlohmann::json rec{{"svc", "adjust"},
                       {"op", "Start"},
                       {"appToken", Mask(config.appToken)},
                       {"environment", config.environment},
                       {"warnings", std::move(w)}};
    // Tested before the flag is set on the next line, so a first Start doesn't carry this member
    // and a repeated one does.
    if (started_) rec["already_started"] = true;
    started_ = true;
    hub_.log().Write(SimLog::File::Attribution, std::move(rec));
}

void SimAdjust::TrackAdRevenue(const AdjustAdRevenue& r) {
    nlohmann::json w = nlohmann::json::array();
    RevenueWarnings(r.revenue, r.currency, w);
    if (r.source.empty()) w.push_back("empty source");
    nlohmann::json rec{{"svc", "adjust"},        {"op", "TrackAdRevenue"}, {"source", r.source},
                       {"revenue", r.revenue},   {"currency", r.currency}, {"started", started_},
                       {"warnings", std::move(w)}};
    if (!started_) rec["dropped"] = true;
    hub_.log().Write(SimLog::File::Attribution, std::move(rec));
}

void SimAdjust::TrackEvent(const AdjustEvent& e) {
    nlohmann::json w = nlohmann::json::array();
    RevenueWarnings(e.revenue, e.currency, w);
    if (!GoodEventToken(e.token)) w.push_back("event token '" + e.token + "' is not 6 lower-case letters or digits");
    nlohmann::json rec{{"svc", "adjust"},      {"op", "TrackEvent"},     {"token", e.token},
                       {"revenue", e.revenue}, {"currency", e.currency}, {"started", started_},
                       {"warnings", std::move(w)}};
    if (!started_) rec["dropped"] = true;
    hub_.log().Write(SimLog::File::Attribution, std::move(rec));
}

}  // namespace svc::sim
