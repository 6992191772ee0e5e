/*
 * Supplies the version text as a static literal that callers never free.
 */
#include "app/BuildInfo.h"

namespace pp {
const char* VersionString() { return "Pocket Puzzles 0.1"; }
}  // namespace pp
