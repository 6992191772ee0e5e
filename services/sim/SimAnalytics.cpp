/*
 * Checks analytics events and writes each as one record to the hub's analytics log. LogEvent turns
 * the parameters into an array of small objects that name the value and tag its type, then asks
 * Check for the warnings and stores them beside the data. Check only builds a list and touches no
 * state, so it can be called without logging anything.
 */
#include "services/sim/SimAnalytics.h"

#include <cctype>
#include <cmath>

#include "services/sim/SimHub.h"
#include "services/sim/SimLog.h"

namespace svc::sim {

namespace {

// ^[A-Za-z][A-Za-z0-9_]{0,39}$
bool GoodName(const std::string& n) {
    // The limit of 40 counts the first letter plus 39 more characters. The cast is needed because
    // isalpha is undefined for negative char values, which bytes from 0x80 up can be.
    if (n.empty() || n.size() > 40 || !std::isalpha(static_cast<unsigned char>(n[0]))) return false;
    for (unsigned char c : n)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

}  // namespace

std::vector<std::string> SimAnalytics::Check(const std::string& name, const std::vector<Parameter>& parameters) {
    std::vector<std::string> w;
    if (!GoodName(name)) w.push_back("event name '" + name + "' is not a letter followed by up to 39 letters, digits or underscores");
    if (parameters.size() > 25) w.push_back(std::to_string(parameters.size()) + " parameters (at most 25)");
    for (const Parameter& p : parameters) {
        if (p.name.empty() || p.name.size() > 40) w.push_back("parameter name '" + p.name + "' is empty or longer than 40");
        // get_if gives null when the variant holds another type, so each test applies to its own
        // type and integers pass untested.
        if (auto s = std::get_if<std::string>(&p.value); s && s->size() > 100)
            w.push_back("parameter '" + p.name + "' text is longer than 100 characters");
        if (auto d = std::get_if<double>(&p.value); d && !std::isfinite(*d))
            w.push_back("parameter '" + p.name + "' is not a finite number");
    }
    return w;
}

void SimAnalytics::LogEvent(const std::string& name) { LogEvent(name, {}); }

void SimAnalytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    nlohmann::json params = nlohmann::json::array();
    for (const Parameter& p : parameters) {
        nlohmann::json e{{"k", p.name}};
        if (auto s = std::get_if<std::string>(&p.value)) e["s"] = *s;
        else if (auto i = std::get_if<int64_t>(&p.value)) e["i"] = *i;
        else e["d"] = std::get<double>(p.value);  // non-finite is written as null (and warned about)
        params.push_back(std::move(e));
    }
    hub_.log().Write(SimLog::File::Analytics, {{"svc", "analytics"},
                                               {"op", "LogEvent"},
                                               {"name", name},
                                               {"params", std::move(params)},
                                               {"warnings", Check(name, parameters)}});
}

}  // namespace svc::sim
