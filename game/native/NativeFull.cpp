// Link seam: the entry points the ad stack calls, with no behaviour; the
// native full-screen work replaces this file.
#include "game/native/NativeFull.h"

namespace pp {

NativeFull* NativeFull::instance = nullptr;

ENG_REFLECT(NativeFull) {}

void NativeFull::Awake() { instance = this; }
void NativeFull::OnDestroy() {
    if (instance == this) instance = nullptr;
}
void NativeFull::InitData(std::string) {}
void NativeFull::ShowNativeFull() {}
void NativeFull::ActiveNA() {}
void NativeFull::DestroyNativeFull() {}

}  // namespace pp
