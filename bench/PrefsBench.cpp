// Cost of a durable preference write and of a read, on a file store in a
// temporary folder (TMPDIR decides where: put it on the disk you care about,
// since a memory-backed /tmp makes the fsync free).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

namespace {

namespace fs = std::filesystem;

struct StoreDir {
    fs::path path;
    StoreDir() {
        std::string tmpl = (fs::temp_directory_path() / "pp-prefs-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path = tmpl;
        if (!eng::PrefsStore::Open(path.string())) throw std::runtime_error("cannot open the store");
    }
    ~StoreDir() {
        eng::PrefsStore::Close();
        fs::remove_all(path);
    }
};

void BM_PrefsSetIntFile(benchmark::State& state) {
    StoreDir store;
    int i = 0;
    for (auto _ : state) eng::Prefs::SetInt("counter", ++i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsSetIntFile)->UseRealTime();

void BM_PrefsSetStringFile(benchmark::State& state) {
    StoreDir store;
    int i = 0;
    for (auto _ : state) eng::Prefs::SetString("progress", "level-" + std::to_string(++i));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsSetStringFile)->UseRealTime();

void BM_PrefsGetIntFile(benchmark::State& state) {
    StoreDir store;
    for (int k = 0; k < 200; ++k) eng::Prefs::SetInt("key" + std::to_string(k), k);
    int sum = 0;
    for (auto _ : state) benchmark::DoNotOptimize(sum += eng::Prefs::GetInt("key117"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsGetIntFile);

void BM_PrefsSetIntMemory(benchmark::State& state) {
    eng::PrefsStore::OpenInMemory();
    int i = 0;
    for (auto _ : state) eng::Prefs::SetInt("counter", ++i);
    eng::PrefsStore::Close();
}
BENCHMARK(BM_PrefsSetIntMemory);

}  // namespace
