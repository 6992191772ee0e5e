// The global notice sent when a text label's text changes: effects that
// reshape a label's characters subscribe and rebuild their effect on it.
// Sent from setText (once per actual change, not for the same text again),
// after the label is marked for a rebuild; handlers that need the new
// geometry call ForceMeshUpdate() or read textInfo().
#pragma once

#include <functional>

namespace eng {

class Object;

class TextChanged {
public:
    using Handler = std::function<void(Object* label)>;
    // Returns an id for Unsubscribe. Handlers may subscribe and unsubscribe
    // while a notice is being sent; a handler removed meanwhile is not called.
    static int Subscribe(Handler handler);
    static void Unsubscribe(int id);
    // Sends the notice for `label` (a TextLabel or a UIText) to every handler.
    static void Send(Object* label);
};

}  // namespace eng
