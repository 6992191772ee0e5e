#include "game/flow/DragLoading.h"

namespace pp {

ENG_REFLECT(DragLoading) {
    r.field("checkPoints", &DragLoading::checkPoints);
    r.field("menuObject", &DragLoading::menuObject);
    r.field("loading2", &DragLoading::loading2);
    r.field("canvasRect", &DragLoading::canvasRect);
    r.field("dragable", &DragLoading::dragable);
    r.readonly("_isCompleted", &DragLoading::isCompleted);
}

void DragLoading::Start() {}
void DragLoading::Update() {}

}  // namespace pp
