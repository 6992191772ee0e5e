#include "game/mechanics/TouchInput.h"

namespace pp::touch {

std::optional<eng::Touch> FirstTouch() { return std::nullopt; }
eng::Vec3 WorldPoint(const eng::Touch&) { return {}; }
eng::Collider2D* ProbeSingle(eng::Vec2) { return nullptr; }
std::vector<eng::Collider2D*> ProbeAll(eng::Vec2) { return {}; }
bool GateOpen() { return false; }

}  // namespace pp::touch
