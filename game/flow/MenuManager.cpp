#include "game/flow/MenuManager.h"

namespace pp {

MenuManager* MenuManager::Singleton = nullptr;

ENG_REFLECT(MenuManager) {
    r.field("scalerTransform", &MenuManager::scalerTransform);
    r.field("levelButtons", &MenuManager::levelButtons);
    r.field("levelTemplates", &MenuManager::levelTemplates);
    r.field("spriteThumnailLevel", &MenuManager::spriteThumnailLevel);
    r.field("dataListLevelDefault", &MenuManager::dataListLevelDefault);
    r.field("spriteDeactived", &MenuManager::spriteDeactived);
    r.field("tmpLevelActived", &MenuManager::tmpLevelActived);
    r.field("UIMenuLevels", &MenuManager::uiMenuLevels);
    r.field("uiGamePlay", &MenuManager::uiGamePlay);
    r.field("UISetting", &MenuManager::uiSetting);
    r.field("renderCamera", &MenuManager::renderCamera);
    r.readonly("levelCount", &MenuManager::levelCount);
    r.readonly("_currentLevel", &MenuManager::currentLevel);
    r.readonly("_randomIndexLevel", &MenuManager::randomIndexLevel);
    r.method("ConvertDataLevels", &MenuManager::ConvertDataLevels);
    r.method("SetDataLevels", &MenuManager::SetDataLevels);
    r.method("OpenLevel", &MenuManager::OpenLevel);
    r.method("OpenRandomLevel", &MenuManager::OpenRandomLevel);
    r.method("ReloadLevel", &MenuManager::ReloadLevel);
    r.method("ReloadRandomLevel", &MenuManager::ReloadRandomLevel);
    r.method("OpenSettingUI", &MenuManager::OpenSettingUI);
}

void MenuManager::ConvertDataLevels(std::string) {}
void MenuManager::SetDataLevels() {}
void MenuManager::OpenLevel(int) {}
void MenuManager::OpenRandomLevel() {}
void MenuManager::ReloadLevel(int) {}
void MenuManager::ReloadRandomLevel() {}
void MenuManager::OpenSettingUI() {}
void MenuManager::Awake() {}
void MenuManager::OnEnable() {}
void MenuManager::OnDestroy() {}

}  // namespace pp
