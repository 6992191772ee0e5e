#include "engine/platform/Haptics.h"

namespace eng {

bool Haptics::SupportsHaptics() { return false; }
bool Haptics::MeetsAdvancedRequirements() { return false; }
void Haptics::PlayConstant(float, float, float) {}
void Haptics::SetSupport(bool, bool) {}
int Haptics::playCount() { return 0; }
void Haptics::ResetCount() {}

}  // namespace eng
