// The key tables of the remote-configuration components and the steps every
// table drives: built-in values, loading and saving the preference mirrors,
// the defaults registered with the service, and taking served values over.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <variant>

#include "services/CallbackGate.h"
#include "services/RemoteConfigService.h"

namespace pp {

// Reads a served integer: missing, non-numeric or non-finite text keeps
// `current` (and logs an error); finite values are clamped to the int range
// and truncated toward zero; a value from the static layer keeps `current`.
int ReadRemoteInt(const std::string& key, const svc::ConfigValue& value, int current);

// A served text; a value from the static layer (the key is neither served nor
// a registered default) keeps `current`.
std::string ReadRemoteText(const svc::ConfigValue& value, const std::string& current);

// A served text as it may appear in a log line: at most 64 characters.
std::string LogExcerpt(const std::string& text);

// The log line of a finished fetch ("Fetch canceled.", ...), the same for both components.
void LogFetchOutcome(svc::TaskOutcome outcome);

// After a fetch, by the service's fetch info: on success asks for activation,
// logs the fetch time and returns true (`taken` runs on the main thread once
// the activation is done); otherwise logs why nothing new came and returns false.
bool ActivateIfFetched(const svc::CallbackGate& gate, std::function<void()> taken);

// How a key's value is kept in the preferences between runs.
enum class Mirror {
    Always,     // loaded at start, written after every successful fetch
    IfNotEmpty, // loaded at start, written only when the served text is not empty
    None,       // never loaded or written: the built-in (or scene) value until a fetch
};

// One remote key of component C. `builtIn` is the field's value at
// construction; `fallback` is the preference default and the value a reader
// gets while the component is absent: one value for every read path.
template <class C>
struct RemoteKey {
    using Field = std::variant<int C::*, std::string C::*>;
    const char* name;     // the remote key
    Field field;          // the field it feeds
    Mirror mirror;
    const char* prefKey;  // the preference mirror (null with Mirror::None)
    int builtIn = 0;      // integer keys; texts are built in as `builtInText`
    int fallback = 0;     // integer keys; texts fall back to ""
    const char* builtInText = "";
    bool dumped = false;  // shown in the `remote` part of --dump

    bool isInt() const { return std::holds_alternative<int C::*>(field); }
};

template <class C>
using RemoteKeys = std::span<const RemoteKey<C>>;

namespace remote_keys {

// The preference store, reached from the .cpp so this header stays light.
int LoadInt(const char* key, int fallback);
std::string LoadText(const char* key);
void SaveInt(const char* key, int value);
void SaveText(const char* key, const std::string& value);

// Construction: every field takes its built-in value.
template <class C>
void ApplyBuiltIns(RemoteKeys<C> keys, C& c) {
    for (const RemoteKey<C>& k : keys) {
        if (k.isInt()) c.*std::get<int C::*>(k.field) = k.builtIn;
        else c.*std::get<std::string C::*>(k.field) = k.builtInText;
    }
}

// The preference mirrors into the fields; absent preferences give the fallback.
template <class C>
void Load(RemoteKeys<C> keys, C& c) {
    for (const RemoteKey<C>& k : keys) {
        if (k.mirror == Mirror::None) continue;
        if (k.isInt()) c.*std::get<int C::*>(k.field) = LoadInt(k.prefKey, k.fallback);
        else c.*std::get<std::string C::*>(k.field) = LoadText(k.prefKey);
    }
}

// Writes the mirrors of the given kind, in table order (empty texts included for Always).
template <class C>
void Save(RemoteKeys<C> keys, const C& c, Mirror which) {
    for (const RemoteKey<C>& k : keys) {
        if (k.mirror != which) continue;
        if (k.isInt()) {
            SaveInt(k.prefKey, c.*std::get<int C::*>(k.field));
            continue;
        }
        const std::string& text = c.*std::get<std::string C::*>(k.field);
        if (which == Mirror::IfNotEmpty && text.empty()) continue;
        SaveText(k.prefKey, text);
    }
}

// Every key mapped to the field's current value, for the service's defaults.
template <class C>
std::map<std::string, svc::DefaultValue> Defaults(RemoteKeys<C> keys, const C& c) {
    std::map<std::string, svc::DefaultValue> out;
    for (const RemoteKey<C>& k : keys) {
        if (k.isInt()) out.emplace(k.name, int64_t{c.*std::get<int C::*>(k.field)});
        else out.emplace(k.name, c.*std::get<std::string C::*>(k.field));
    }
    return out;
}

// Takes every served value over, in table order.
template <class C>
void TakeServed(RemoteKeys<C> keys, C& c, svc::IRemoteConfigService& rc) {
    for (const RemoteKey<C>& k : keys) {
        if (k.isInt()) {
            int& f = c.*std::get<int C::*>(k.field);
            f = ReadRemoteInt(k.name, rc.GetValue(k.name), f);
        } else {
            std::string& f = c.*std::get<std::string C::*>(k.field);
            f = ReadRemoteText(rc.GetValue(k.name), f);
        }
    }
}

// The key that feeds `field`; null when the table has none.
template <class C, class M>
const RemoteKey<C>* Find(RemoteKeys<C> keys, M C::*field) {
    for (const RemoteKey<C>& k : keys) {
        if (const auto* f = std::get_if<M C::*>(&k.field); f && *f == field) return &k;
    }
    return nullptr;
}

}  // namespace remote_keys

}  // namespace pp
