// The main level catalogue and the paged level menu: which template sits in
// which slot, how far the player has unlocked, opening and replaying levels.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/text/UIText.h"
#include "engine/ui/Button.h"
#include "game/ads/RemoteConfigReceivers.h"
#include "game/flow/DataListLevel.h"

namespace pp {

class MenuManager : public LevelListReceiver {
    ENG_CLASS(MenuManager, LevelListReceiver)
public:
    static MenuManager* Singleton;

    eng::Ref<eng::Transform> scalerTransform;         // where level copies are parented (PlayArea)
    std::vector<eng::Ref<eng::Button>> levelButtons;  // the menu's slots, in order
    std::vector<eng::Ref<eng::GameObject>> levelTemplates;
    std::vector<std::shared_ptr<eng::Sprite>> spriteThumnailLevel;  // one per template
    DataListLevel dataListLevelDefault;                // the built-in catalogue
    std::shared_ptr<eng::Sprite> spriteDeactived;     // frame of a locked slot
    eng::Ref<eng::UIText> tmpLevelActived;            // "k/n"
    eng::Ref<eng::GameObject> uiMenuLevels;           // scene field "UIMenuLevels"
    eng::Ref<eng::GameObject> uiGamePlay;
    eng::Ref<eng::GameObject> uiSetting;              // scene field "UISetting"
    eng::Ref<eng::Camera> renderCamera;

    // Slot -> template, filled by ConvertDataLevels (null: empty slot).
    std::vector<eng::Ref<eng::GameObject>> levels;

    void ConvertDataLevels(std::string data) override;
    void SetDataLevels();
    void OpenLevel(int n);
    void OpenRandomLevel();
    void ReloadLevel(int n);
    void ReloadRandomLevel();
    void OpenSettingUI();

    int levelCount() const { return static_cast<int>(levels.size()); }
    int currentLevel() const { return currentLevel_; }
    int randomIndexLevel() const { return randomIndexLevel_; }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    // The stored list (or the first-run text when nothing is stored); nullopt when there is none.
    std::optional<DataListLevel> ParseStoredList();
    // The first entry that names a template, thumbnail, slot or button the menu lacks ("": none).
    std::string OutOfRange(const DataListLevel& list) const;
    // A copy of `original` at the menu's position under scalerTransform, active, as
    // the game manager's level. keepScale: the copy's own scale and the canvas
    // camera (a numbered level); otherwise scale 1 (a random level).
    eng::GameObject* PlaceCopy(const eng::GameObject& original, bool keepScale);
    // Copy of levels[randomIndexLevel_]; "CurrentLevel" = count + 1.
    void OpenRandomCopy();

    std::vector<std::shared_ptr<eng::Sprite>> initialSpriteButtons_;  // child-0 thumbnails
    std::vector<std::shared_ptr<eng::Sprite>> initialFrameButtons_;   // the buttons' own frames
    int levelActived_ = 0;
    int currentLevel_ = 0;
    int randomIndexLevel_ = 0;
    std::string nameDataLevel_ = "default_data_levels";
    std::string defaultDataLevel_;
    DataListLevel dataListLevel_;
    bool loggedFallback_ = false;
};

}  // namespace pp
