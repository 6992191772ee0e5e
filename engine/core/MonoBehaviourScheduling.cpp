// MonoBehaviour's routines and delayed calls: thin forwards to its world's
// schedulers (Scheduler.cpp), which hold the rules.
#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scheduler.h"
#include "engine/core/World.h"

namespace eng {

Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
    return gameObject().world().routines().Start(*this, std::move(routine));
}

void MonoBehaviour::StopCoroutine(const Coroutine& c) { gameObject().world().routines().Stop(c); }

void MonoBehaviour::StopAllCoroutines() { gameObject().world().routines().StopAll(*this); }

// Delayed calls fire whether or not this component is enabled or its object
// active (scripts schedule a follow-up and then hide themselves); only
// destroying the component cancels them. A negative delay counts as 0.
void MonoBehaviour::Invoke(std::string_view method, float delaySeconds) {
    World& w = gameObject().world();
    w.invokes().Schedule(*this, method, w.clock().time + static_cast<double>(std::max(0.f, delaySeconds)));
}

void MonoBehaviour::CancelInvoke() { gameObject().world().invokes().Cancel(*this); }

void MonoBehaviour::CancelInvoke(std::string_view method) { gameObject().world().invokes().Cancel(*this, method); }

bool MonoBehaviour::IsInvoking(std::string_view method) const {
    return gameObject().world().invokes().IsPending(*this, method);
}

}  // namespace eng
