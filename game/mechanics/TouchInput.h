// Shared touch helpers of the level mechanics: the first finger, its point in
// the world (main camera, depth 0), probes at a point, and the gate that stops
// play while a level is won or the game is paused.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace eng {
class Collider2D;
}

namespace pp::touch {

std::optional<eng::Touch> FirstTouch();
eng::Vec3 WorldPoint(const eng::Touch& t);
// Topmost collider at the point (null: none).
eng::Collider2D* ProbeSingle(eng::Vec2 p);
std::vector<eng::Collider2D*> ProbeAll(eng::Vec2 p);
// Not completed and not paused.
bool GateOpen();

}  // namespace pp::touch
