/*
 * Appends JSON records to three line-based files and keeps a copy in memory, which Records()
 * searches. Write() takes its time stamp from the current world on the main thread and from the
 * last captured stamp on another thread, then numbers the record and puts it in file and memory
 * under one mutex, so the order in a file follows the numbers. CaptureStamp() has to run before
 * work goes to a worker, or the worker's records carry an older stamp. If one file cannot be
 * opened, all three stay closed and the memory copy carries on alone.
 */
#include "services/sim/SimLog.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace svc::sim {

namespace {

// Indexed by the numeric value of SimLog::File, so the order has to match the enum:
// File::Analytics is 1 and goes to analytics.jsonl. The arrays in Impl share this index.
constexpr std::array<const char*, 3> kFileNames = {"ads.jsonl", "analytics.jsonl", "attribution.jsonl"};

struct Stamp {
    int frame = 0;
    double tGame = 0, tReal = 0;
    float timeScale = 1;
};

// Without a current world the defaults stand: frame 0, both times 0, scale 1.
Stamp ReadStamp() {
    Stamp s;
    if (eng::World* w = eng::World::currentOrNull()) {
        s.frame = w->clock().frameCount;
        s.tGame = w->clock().time;
        s.tReal = w->clock().realtime;
        s.timeScale = eng::Time::timeScale();
    }
    return s;
}

// JSON text of a value; in objects a parameter's name "k" comes before its
// typed value ({"k":"Level","i":4}), the rest in key order.
void Dump(const nlohmann::json& v, std::string& out) {
    if (!v.is_object() && !v.is_array()) {
        // Invalid UTF-8 would make dump() throw; the replace handler writes U+FFFD for it instead.
        out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    if (v.is_array()) {
        out += '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out += ',';
            Dump(v[i], out);
        }
        out += ']';
        return;
    }
    out += '{';
    bool first = true;
    const auto member = [&](const std::string& key, const nlohmann::json& value) {
        if (!first) out += ',';
        first = false;
        out += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += ':';
        Dump(value, out);
    };
    if (auto k = v.find("k"); k != v.end()) member("k", *k);
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "k") member(it.key(), it.value());
    out += '}';
}

}  // namespace

struct SimLog::Impl {
    std::string dir;
    std::thread::id mainThread = std::this_thread::get_id();
    mutable std::mutex mutex;
    std::array<std::ofstream, 3> files;
    std::array<std::vector<nlohmann::json>, 3> records;
    int64_t seq = 0;
    Stamp captured;
};

SimLog::SimLog(std::string dir) : impl_(std::make_unique<Impl>()) {
    if (dir.empty()) return;
    std::error_code ec;
    // The error_code overload does not throw on a failed creation; the opens below then fail and
    // report it.
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    for (size_t i = 0; i < kFileNames.size() && ok; ++i) {
        const auto path = std::filesystem::path(dir) / kFileNames[i];
        impl_->files[i].open(path, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!impl_->files[i]) {
            eng::Debug::LogError("Simulated services: cannot write " + path.string() +
                                 "; service records are kept in memory only this run");
            ok = false;
        }
    }
    if (!ok) {
        // Write() and Flush() go by is_open(), so closing the files opened so far makes all three
        // memory-only, and dir stays empty to match.
        for (auto& f : impl_->files) f.close();
        return;
    }
    impl_->dir = std::move(dir);
}

SimLog::~SimLog() { Flush(); }

bool SimLog::onMainThread() const { return std::this_thread::get_id() == impl_->mainThread; }
const std::string& SimLog::dir() const { return impl_->dir; }

void SimLog::CaptureStamp() {
    const Stamp s = ReadStamp();
    std::lock_guard lock(impl_->mutex);
    impl_->captured = s;
}

int64_t SimLog::Write(File f, nlohmann::json record) {
    const bool main = onMainThread();
    Stamp stamp;
    // The world is read before the lock is taken, the captured stamp after it, because
    // CaptureStamp() may be changing that one.
    if (main) stamp = ReadStamp();
    std::lock_guard lock(impl_->mutex);
    if (!main) stamp = impl_->captured;
    const int64_t seq = ++impl_->seq;
    // A bare value such as 5 becomes {"value":5}, so that the stamp members can be added to it.
    if (!record.is_object()) record = nlohmann::json{{"value", std::move(record)}};
    // A record that brings "frame" should bring the other three as well: one it lacks is written
    // to the file as null, since record[k] below adds it.
    if (!record.contains("frame")) {
        record["frame"] = stamp.frame;
        record["t_game"] = stamp.tGame;
        record["t_real"] = stamp.tReal;
        record["time_scale"] = stamp.timeScale;
    }
    if (f == File::Ads && !record.contains("thread")) record["thread"] = main ? "main" : "worker";
    // Replaces a "seq" the caller may have put in, so numbers stay unique across the files.
    record["seq"] = seq;

    const auto i = static_cast<size_t>(f);
    std::ofstream& out = impl_->files[i];
    if (out.is_open()) {
        // The stamp first, in a fixed order, then the record's own members.
        nlohmann::json rest = record;
        std::string line = "{\"seq\":" + std::to_string(seq);
        for (const char* k : {"frame", "t_game", "t_real", "time_scale"}) {
            line += ",\"" + std::string(k) + "\":" + record[k].dump();
            rest.erase(k);
        }
        rest.erase("seq");
        for (auto it = rest.begin(); it != rest.end(); ++it) {
            line += "," + nlohmann::json(it.key()).dump() + ":";
            Dump(it.value(), line);
        }
        line += "}\n";
        out << line;
        out.flush();
    }
    impl_->records[i].push_back(std::move(record));
    return seq;
}

std::vector<nlohmann::json> SimLog::Records(File f, const std::string& svc, const std::string& op) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<nlohmann::json> out;
    for (const auto& r : impl_->records[static_cast<size_t>(f)]) {
        // A record without "svc" reads as "" here and so fails a non-empty filter.
        if (!svc.empty() && r.value("svc", "") != svc) continue;
        if (!op.empty() && r.value("op", "") != op) continue;
        out.push_back(r);
    }
    return out;
}

void SimLog::Flush() {
    std::lock_guard lock(impl_->mutex);
    for (auto& f : impl_->files)
        if (f.is_open()) f.flush();
}

}  // namespace svc::sim
