// Subscribers of the text-changed notice.

#include "engine/text/TextChanged.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace eng {

namespace {

struct Subscriber {
    int id;
    std::shared_ptr<TextChanged::Handler> handler;
};

struct State {
    std::vector<Subscriber> subscribers;
    int nextId = 1;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

int TextChanged::Subscribe(Handler handler) {
    State& s = state();
    const int id = s.nextId++;
    s.subscribers.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
}

void TextChanged::Unsubscribe(int id) {
    auto& subs = state().subscribers;
    subs.erase(std::remove_if(subs.begin(), subs.end(), [id](const Subscriber& s) { return s.id == id; }), subs.end());
}

void TextChanged::Send(Object* label) {
    // A snapshot, so handlers may change the list; each is checked again before its call.
    const std::vector<Subscriber> snapshot = state().subscribers;
    for (const Subscriber& sub : snapshot) {
        const auto& subs = state().subscribers;
        const bool still = std::any_of(subs.begin(), subs.end(), [&](const Subscriber& s) { return s.id == sub.id; });
        if (still) (*sub.handler)(label);
    }
}

}  // namespace eng
