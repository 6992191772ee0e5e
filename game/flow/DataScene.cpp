#include "game/flow/DataScene.h"

namespace pp {

ENG_REFLECT(DataScene) {
    r.field("name", &DataScene::name);
    r.field("scene", &DataScene::scene);
    r.field("canvas", &DataScene::canvas);
}

void DataScene::LoadScene() const {}
void DataScene::CloseScene() const {}

}  // namespace pp
