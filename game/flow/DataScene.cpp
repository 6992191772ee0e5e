/*
 * Shows or hides a screen by switching its two objects, each tested by itself, so a screen may
 * have just one.
 */
#include "game/flow/DataScene.h"

namespace pp {

ENG_REFLECT(DataScene) {
    r.field("name", &DataScene::name);
    r.field("scene", &DataScene::scene);
    r.field("canvas", &DataScene::canvas);
}

void DataScene::LoadScene() const {
    if (scene) scene->SetActive(true);
    if (canvas) canvas->SetActive(true);
}

void DataScene::CloseScene() const {
    if (scene) scene->SetActive(false);
    if (canvas) canvas->SetActive(false);
}

}  // namespace pp
