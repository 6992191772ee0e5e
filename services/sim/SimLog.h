// The stand-ins' records: every SDK call and callback (ads.jsonl), analytics
// events (analytics.jsonl), attribution calls (attribution.jsonl), one JSON
// object per line with a sequence number shared across the files. Records
// are also kept in memory for tests.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace svc::sim {

class SimLog {
public:
    enum class File { Ads, Analytics, Attribution };

    // dir "" keeps records in memory only. Existing files are truncated.
    explicit SimLog(std::string dir);
    ~SimLog();

    // Stamps seq, frame, t_game, t_real, time_scale (main thread values,
    // passed in by the caller when off the main thread) and appends the line.
    // On the main thread the stamp is read from the current world; off it the
    // stamp of the last CaptureStamp() is used (the hub captures one before
    // it hands work to a worker). Records without "thread" get "main" or
    // "worker". A record that already carries "frame" keeps its own stamp.
    // Returns the record's seq. Safe from any thread.
    int64_t Write(File f, nlohmann::json record);

    // Main thread: remembers the current frame's stamp for worker records.
    void CaptureStamp();
    // The thread the log was made on counts as the main thread.
    bool onMainThread() const;
    // Where the files are ("" : memory only, also when the folder is unusable).
    const std::string& dir() const;

    // Records of one file whose "svc" and "op" match (empty: any).
    std::vector<nlohmann::json> Records(File f, const std::string& svc = "", const std::string& op = "") const;
    void Flush();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace svc::sim
