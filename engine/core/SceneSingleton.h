// The one way a manager component becomes the single instance its class is
// reached through (`GameManager::Singleton`, `AdsManager::instance`,
// `AdsControl::Instance`, ...). The class keeps its own static pointer under
// the name callers use; this helper owns the rules for it:
//
//   Awake:      SceneSingleton<T>::Claim(Singleton, *this, policy)
//   OnDestroy:  SceneSingleton<T>::Release(Singleton, *this)
//
// Policy: the first instance to wake is stored and stays stored until it is
// destroyed; Release clears the pointer only when it holds that instance, so
// a later instance going away never clears the first. What a second instance
// (one that wakes while the first is stored) does is one of:
//   StaysAside         it lives on as a plain component, not stored; the
//                      first stays the one everybody reaches (the default);
//   DestroysItsObject  it destroys its own object (end of frame) and logs
//                      that it did, so a second copy of a persistent
//                      object never runs;
//   TakesOver          it replaces the stored one (kept for the classes that
//                      have always stored every instance that wakes).
// Claim returns whether `self` is the stored instance after the call.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

enum class SecondInstance { StaysAside, DestroysItsObject, TakesOver };

template <class T>
class SceneSingleton {
public:
    static bool Claim(T*& slot, T& self, SecondInstance policy = SecondInstance::StaysAside) {
        if (!slot || slot == &self || policy == SecondInstance::TakesOver) {
            slot = &self;
            return true;
        }
        if (policy == SecondInstance::DestroysItsObject) {
            const Component& c = self;
            Debug::Log(std::string(c.type().name) + ": a second instance removes its object '" + c.gameObject().path() + "'");
            Destroy(&self.gameObject());
        }
        return false;
    }

    static void Release(T*& slot, const T& self) {
        if (slot == &self) slot = nullptr;
    }
};

}  // namespace eng
