// The main level catalogue and the paged level menu: which template sits in
// which slot, how far the player has unlocked, opening and replaying levels.
//
// With `catalogue` set (the game's start scene), the menu fills its level
// fields from the catalogue file when it wakes (or when the catalogue is
// first needed, whichever comes first): one template, thumbnail and list
// entry per main level, and one tile per level, copied from `levelTile` onto
// as many pages (copies of `levelPage`) as the levels need, with the page
// dots of `pageSwipe` to match. Without it the scene gives those fields.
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
#include "engine/ui/RectTransform.h"
#include "game/ads/RemoteConfigReceivers.h"
#include "game/flow/DataListLevel.h"

namespace pp {

class SwipeController;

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

    // The catalogue-made menu (see above).
    std::string catalogue;                    // asset name of the catalogue file
    eng::Ref<eng::Button> levelTile;          // inactive tile template at the first grid cell
    eng::Ref<eng::RectTransform> levelPage;   // the strip's first page
    eng::Ref<SwipeController> pageSwipe;      // the page strip's swipe and dots
    int tileColumns = 2;                      // a page's grid
    int tileRows = 5;
    eng::Vec2 tileSpacing{350, 270};          // from one cell to the next (right, down)
    float dotSpacing = 60;                    // between page dots, centred on the first dot's parent
    std::vector<eng::Ref<eng::GameObject>> pageArrows;  // page turners, shown only when there are pages to turn

    // Slot -> template, filled by ConvertDataLevels (null: empty slot).
    std::vector<eng::Ref<eng::GameObject>> levels;

    void ConvertDataLevels(std::string data) override;
    void SetDataLevels();
    void OpenLevel(int n);
    void OpenRandomLevel();
    void ReloadLevel(int n);
    void ReloadRandomLevel();
    void OpenSettingUI();
    // Fills the level fields from `catalogue`, once; a no-op without one.
    // Faults (an unreadable file, an unknown level, a missing template or
    // thumbnail) are logged naming the file and entry; a level that cannot
    // be loaded keeps its tile and number but opens nothing.
    void BuildFromCatalogue();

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
    bool builtFromCatalogue_ = false;
    int levelActived_ = 0;
    int currentLevel_ = 0;
    int randomIndexLevel_ = 0;
    std::string defaultDataLevel_;
    DataListLevel dataListLevel_;
    bool loggedFallback_ = false;
};

}  // namespace pp
