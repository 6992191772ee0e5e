// The level catalogue file and the menu made from it: the file's checks (each
// fault names the file and entry), the tiles, pages and page dots made for
// the levels that exist, and a broken catalogue or level folder that leaves
// the game running with the player's stored progress untouched.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/TemplateCache.h"
#include "engine/text/UIText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/LevelCatalogue.h"
#include "game/flow/MenuManager.h"
#include "game/flow/SwipeController.h"

namespace fs = std::filesystem;

namespace {

using pp::LevelCatalogue;

// --- the file ------------------------------------------------------------------

struct ParseCase {
    const char* name;
    const char* text;
    // Whether Parse returns a catalogue at all. This is separate from wantError: a faulty entry
    // reports an error yet still yields a usable catalogue.
    bool usable;
    // Compared only when a catalogue is returned, so the unusable rows leave it empty.
    std::vector<std::string> main;
    const char* wantError;  // the error's start; "" for none
};

// Parse works on text alone, so these rows need no asset folder, world or preference store.
class CatalogueParse : public ::testing::TestWithParam<ParseCase> {};

// Each row gives at most one fault, and the test demands exactly one error for it, so a fault that
// is reported twice fails as well as one that is missed.
TEST_P(CatalogueParse, ReadsTheListsAndNamesEachFault) {
    const ParseCase& c = GetParam();
    std::vector<std::string> errors;
    const auto cat = LevelCatalogue::Parse(c.text, "levels/catalogue.json", errors);
    ASSERT_EQ(cat.has_value(), c.usable);
    if (cat) EXPECT_EQ(cat->main, c.main);
    if (!*c.wantError) {
        // The streamed errors.front() is evaluated only when the check fails, which means the
        // vector has an element to show.
        EXPECT_TRUE(errors.empty()) << errors.front();
        return;
    }
    ASSERT_EQ(errors.size(), 1u);
    // Only the start is compared, so the JSON parser's own wording after the line number may
    // change without failing the row.
    EXPECT_EQ(errors[0].rfind(c.wantError, 0), 0u) << errors[0];  // the text starts with the wanted one
}

INSTANTIATE_TEST_SUITE_P(
    LevelCatalogue, CatalogueParse,
    ::testing::Values(
        ParseCase{"MainAndEvent", R"({"main": ["a", "b_2"], "event": []})", true, {"a", "b_2"}, ""},
        ParseCase{"NoEventList", R"({"main": ["a"]})", true, {"a"}, ""},
        ParseCase{"NotJson", R"({"main": ["a",)", false, {},
                  "levels/catalogue.json: invalid JSON: parse error at line 1"},
        ParseCase{"NotAnObject", R"(["a"])", false, {},
                  "levels/catalogue.json: expected an object with the lists \"main\" and \"event\""},
        ParseCase{"NoMainList", R"({"event": []})", false, {}, "levels/catalogue.json: no \"main\" list"},
        ParseCase{"MainNotAList", R"({"main": "a"})", false, {}, "levels/catalogue.json: \"main\" must be a list of level names"},
        // Entry faults keep the entry in its place: the levels after it keep their numbers.
        ParseCase{"BadName", R"({"main": ["a", "Shell Game", "c"]})", true, {"a", "Shell Game", "c"},
                  "levels/catalogue.json: main[1] 'Shell Game': a level name is its folder's name: lower-case letters, "
                  "digits and '_'"},
        ParseCase{"NotAName", R"({"main": ["a", 3]})", true, {"a", ""},
                  "levels/catalogue.json: main[1]: expected a level name, found 3"},
        ParseCase{"ListedTwice", R"({"main": ["a"], "event": ["a"]})", true, {"a"},
                  "levels/catalogue.json: event[0] 'a': listed twice"},
        ParseCase{"UnknownMember", R"({"main": ["a"], "events": []})", true, {"a"},
                  "levels/catalogue.json: unknown member \"events\" (a catalogue has \"main\" and \"event\")"}),
    [](const ::testing::TestParamInfo<ParseCase>& i) { return std::string(i.param.name); });

// The built levels keep the catalogue's designed order (easy to hard), with
// other levels free to sit between them; every entry has its folder.
TEST(LevelCatalogue, TheShippedCatalogueKeepsTheDesignedOrder) {
    // The asset root is shared by the whole process. It is put back before the first ASSERT,
    // because a failing ASSERT returns from the test at once and would leave later tests reading
    // from the source assets.
    const std::string old = eng::Assets::root();
    eng::Assets::setRoot(PP_SOURCE_ASSETS_DIR);
    std::vector<std::string> errors;
    const auto cat = LevelCatalogue::Load(LevelCatalogue::kFile, errors);
    eng::Assets::setRoot(old);
    ASSERT_TRUE(cat) << errors.front();
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Filtering by name keeps the relative order of the four levels. A new level between two of
    // them changes nothing here, while a swapped, repeated or removed one makes the lists differ.
    std::vector<std::string> built;
    for (const std::string& name : cat->main)
        if (name == "bubble_wrap" || name == "tap_counter" || name == "shell_game" || name == "differences")
            built.push_back(name);
    EXPECT_EQ(built, (std::vector<std::string>{"bubble_wrap", "tap_counter", "shell_game", "differences"}));
    // Both lists are walked, and each entry needs its template and its solution as regular files
    // under the source assets.
    for (const auto* list : {&cat->main, &cat->event})
        for (const std::string& name : *list)
            for (const std::string& file : {LevelCatalogue::TemplatePath(name), LevelCatalogue::SolutionPath(name)})
                EXPECT_TRUE(fs::is_regular_file(fs::path(PP_SOURCE_ASSETS_DIR) / file)) << file;
}

// --- the menu made from it --------------------------------------------------------

// A menu whose tiles come from the catalogue: 2 tiles a page, one page dot
// and one arrow in the scene.
constexpr const char* kScene = R"({"objects": [
  {"name": "PlayArea", "id": "playArea"},
  {"name": "MenuObject", "active": false, "components": [{"type": "MenuManager", "id": "mm", "fields": {
    "scalerTransform": {"ref": "playArea"}, "tmpLevelActived": {"ref": "count"},
    "catalogue": "levels/catalogue.json", "levelTile": {"ref": "tile"}, "levelPage": {"ref": "page1"},
    "pageSwipe": {"ref": "swipe"}, "tileColumns": 2, "tileRows": 1, "tileSpacing": [350, 270], "dotSpacing": 60,
    "pageArrows": [{"ref": "next"}]}}]},
  {"name": "MenuCanvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Count", "id": "count", "transform": {"type": "RectTransform"}, "components": [{"type": "UIText"}]},
    {"name": "Panel", "transform": {"type": "RectTransform"}, "components": [{"type": "SwipeController", "id": "swipe",
      "fields": {"maxPage": 1, "pageStep": [-1080, 0, 0], "levelPagesRect": {"ref": "strip"}, "barImages": [{"ref": "dot1"}],
                 "barOpen": {"ref": "marker"}}}], "children": [
      {"name": "Strip", "id": "strip", "transform": {"type": "RectTransform", "sizeDelta": [1080, 1360]}, "children": [
        {"name": "Page1", "id": "page1", "transform": {"type": "RectTransform", "sizeDelta": [1080, 1360]}}]},
      {"name": "LevelTile", "id": "tile", "active": false, "transform": {"type": "RectTransform", "anchoredPosition": [-175, 540]},
       "components": [{"type": "Image"},
         {"type": "Button", "fields": {"onClick": [{"target": {"ref": "mm"}, "method": "OpenLevel", "argument": "Int", "int": 0}]}}],
       "children": [
         {"name": "Thumb", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]},
         {"name": "Num", "transform": {"type": "RectTransform"}, "components": [{"type": "UIText"}]}]},
      {"name": "Dots", "transform": {"type": "RectTransform"}, "children": [
        {"name": "Dot1", "id": "dot1", "transform": {"type": "RectTransform", "anchoredPosition": [0, 4]}, "components": [{"type": "Image"}]},
        {"name": "Marker", "id": "marker", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]}]}]},
    {"name": "Next", "id": "next", "transform": {"type": "RectTransform"}}]}
]})";

// Gives each test a private asset folder, an empty preference store and a world for the menu
// scene. A test first writes its levels and catalogue with AddLevel and Write, then calls
// LoadMenu, then ConvertDataLevels, and last activates the menu object. The files must exist
// before the menu is used, since the catalogue is read from this folder.
class MenuFromCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "pp-menucat-XXXXXX").string();
        // mkdtemp replaces the trailing X characters inside the string's own buffer, so tmpl holds
        // the real path only after this call and is copied to dir_ afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        oldRoot_ = eng::Assets::root();
        eng::Assets::setRoot(dir_.string());
        eng::PrefsStore::OpenInMemory();
    }
    void TearDown() override {
        // The world is a member and is destroyed after TearDown. Without this reset the static
        // pointer would go on naming a menu that dies with it. The comparison leaves a singleton
        // that belongs to someone else alone.
        if (pp::MenuManager::Singleton == menu) pp::MenuManager::Singleton = nullptr;
        // Tests reuse names such as alpha in a new folder each time, so cached templates and
        // assets are dropped before the old root returns. Otherwise one test's files could answer
        // for another's.
        eng::TemplateCache::Clear();
        eng::Assets::ClearCache();
        eng::Assets::setRoot(oldRoot_);
        eng::PrefsStore::OpenInMemory();
        std::error_code ec;
        // The overload taking an error code does not throw, so a folder that cannot be removed
        // does not fail the test.
        fs::remove_all(dir_, ec);
    }

    void Write(const fs::path& rel, const std::string& text) const {
        fs::create_directories((dir_ / rel).parent_path());
        // The stream is a temporary, closed and flushed at the end of this statement, so the text
        // is on disk before the menu looks for it.
        std::ofstream(dir_ / rel) << text;
    }
    // A level folder with a one-object template named `root` and, when
    // `thumbnail`, its built menu picture.
    void AddLevel(const std::string& name, bool thumbnail = true, const std::string& root = "") const {
        // An empty root gives the object its folder's name, which is the valid form. Another name
        // produces the fault that the RootNamedOtherwise row looks for.
        Write("levels/" + name + "/template.json",
              R"({"objects": [{"name": ")" + (root.empty() ? name : root) + R"(", "active": false}]})");
        if (thumbnail) {
            // Pictures sit together in thumbs/ under the level's name, not in the level's folder,
            // so a level can have a template and lack a picture.
            fs::create_directories(dir_ / "thumbs");
            fs::copy_file(PP_TEST_FIXTURES "/game/catalogue/art/thumb.png", dir_ / "thumbs" / (name + ".png"));
        }
    }
    // Loads the scene but leaves the menu asleep, because MenuObject is inactive in it. That
    // leaves room for a test to call ConvertDataLevels before the first show. The true passed to
    // the searches includes inactive objects, without which the menu would not be found.
    void LoadMenu() {
        eng::SceneLoadResult r = eng::SceneLoader::LoadText(kScene, "menu.json", world, {});
        ASSERT_TRUE(r.errors.empty()) << r.errors.front().what();
        menu = world.FindObjectOfType<pp::MenuManager>(true);
        ASSERT_NE(menu, nullptr);
        swipe = world.FindObjectOfType<pp::SwipeController>(true);
    }
    eng::GameObject* Find(const std::string& path) const { return world.FindByPath(path); }

    fs::path dir_;
    std::string oldRoot_;
    eng::World world;
    pp::MenuManager* menu = nullptr;
    pp::SwipeController* swipe = nullptr;
};

// Three levels at two tiles a page need two pages, one more than the scene holds, so this covers
// the copying of tiles, pages and dots together.
TEST_F(MenuFromCatalogue, MakesOneTilePerLevelOnAsManyPagesAsTheyNeed) {
    for (const char* n : {"alpha", "beta", "gamma"}) AddLevel(n);
    Write("levels/catalogue.json", R"({"main": ["alpha", "beta", "gamma"], "event": []})");
    LoadMenu();
    menu->ConvertDataLevels("");  // before the menu first shows, as the remote configuration does
    menu->gameObject().SetActive(true);

    ASSERT_EQ(menu->levelTemplates.size(), 3u);
    ASSERT_EQ(menu->spriteThumnailLevel.size(), 3u);
    ASSERT_EQ(menu->levelButtons.size(), 3u);
    ASSERT_EQ(menu->dataListLevelDefault.dataLevels.size(), 3u);
    // A catalogue-made list is the identity: entry i takes template i and puts it in slot i.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu->dataListLevelDefault.dataLevels[std::size_t(i)].indexLevelInResources, i);
        EXPECT_EQ(menu->dataListLevelDefault.dataLevels[std::size_t(i)].currentIndexLevel, i);
    }
    EXPECT_EQ(menu->levelTemplates[2]->name, "gamma");
    for (const auto& s : menu->spriteThumnailLevel) EXPECT_TRUE(s);

    // Tiles 1 and 2 on page 1, tile 3 on a second page one page step along.
    EXPECT_EQ(&menu->levelButtons[1]->gameObject(), Find("MenuCanvas/Panel/Strip/Page1/Level2"));
    eng::GameObject* page2 = Find("MenuCanvas/Panel/Strip/Page2");
    ASSERT_NE(page2, nullptr);
    // The swipe moves the strip by -1080 a page, so page 2 has to lie 1080 to the right of page 1
    // to come into view.
    EXPECT_EQ(dynamic_cast<eng::RectTransform&>(page2->transform()).anchoredPosition().x, 1080);
    EXPECT_EQ(&menu->levelButtons[2]->gameObject(), Find("MenuCanvas/Panel/Strip/Page2/Level3"));
    // Takes the level number, from 1, and gives the tile's position within its own page.
    const auto at = [&](int n) { return dynamic_cast<eng::RectTransform&>(menu->levelButtons[std::size_t(n - 1)]->transform()).anchoredPosition(); };
    EXPECT_EQ(at(1).x, -175);
    // One column along from the tile template: -175 + 350 = 175.
    EXPECT_EQ(at(2).x, 175);
    EXPECT_EQ(at(2).y, 540);
    // Level 3 is the first tile of its page, so it starts again at the template's own x.
    EXPECT_EQ(at(3).x, -175);
    for (int n = 1; n <= 3; ++n) {
        const eng::Button& b = *menu->levelButtons[std::size_t(n - 1)];
        EXPECT_TRUE(b.gameObject().activeSelf());
        // The tile template's call carries 0, which is no level. Each copy must carry its own
        // number, or the tiles would all ask for the same level.
        EXPECT_EQ(b.onClick.persistentCalls.at(0).intArgument, n);
        EXPECT_EQ(b.transform().GetChild(1)->gameObject().GetComponent<eng::UIText>()->text(), std::to_string(n));
    }
    // The copies are activated but the template itself stays hidden, or it would show as an extra
    // tile.
    EXPECT_FALSE(Find("MenuCanvas/Panel/LevelTile")->activeSelf());

    // The swipe turns two pages; their dots are centred; the arrows show.
    EXPECT_EQ(swipe->maxPage, 2);
    ASSERT_EQ(swipe->barImages.size(), 2u);
    const auto dot = [&](int i) { return dynamic_cast<eng::RectTransform&>(swipe->barImages[std::size_t(i)]->transform()).anchoredPosition(); };
    // Two dots at spacing 60 centred on 0 stand at -30 and 30. Their height, 4, comes from the
    // scene's single dot.
    EXPECT_EQ(dot(0).x, -30);
    EXPECT_EQ(dot(1).x, 30);
    EXPECT_EQ(dot(1).y, 4);
    EXPECT_TRUE(Find("MenuCanvas/Next")->activeSelf());

    // The Part's lock rule over the made tiles; the label counts the catalogue.
    EXPECT_EQ(menu->tmpLevelActived->text(), "1/3");
    // Child 0 is the thumbnail: shown on level 1, hidden on level 2, which is still locked.
    EXPECT_TRUE(menu->levelButtons[0]->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_FALSE(menu->levelButtons[1]->transform().GetChild(0)->gameObject().activeSelf());
}

// One level fits on the scene's own page, so no page or dot is copied. The arrow, which the scene
// leaves active, must be switched off.
TEST_F(MenuFromCatalogue, OnePageOfLevelsHasOneDotAndNoArrows) {
    AddLevel("alpha");
    Write("levels/catalogue.json", R"({"main": ["alpha"]})");
    LoadMenu();
    menu->ConvertDataLevels("");  // before the menu first shows, as the remote configuration does
    menu->gameObject().SetActive(true);
    EXPECT_EQ(menu->levelCount(), 1);
    EXPECT_EQ(swipe->maxPage, 1);
    EXPECT_EQ(swipe->barImages.size(), 1u);
    EXPECT_EQ(Find("MenuCanvas/Panel/Strip/Page2"), nullptr);
    EXPECT_FALSE(Find("MenuCanvas/Next")->activeSelf());
    EXPECT_EQ(menu->tmpLevelActived->text(), "1/1");
}

// A broken level keeps its number and tile; it logs the file and entry and
// opens nothing, and every other level plays.
struct CatalogueBrokenCase {
    const char* name;
    // hasThumbnail counts only together with hasTemplate: without a template no folder or picture
    // is made for the level at all.
    bool hasTemplate, hasThumbnail;
    // Name of the template's root object; empty means the folder's name, which is correct.
    const char* root;
    const char* wantError;
};

// Joins the catalogue fixture to the table, so each row gets its own folder, store and world.
class BrokenLevel : public MenuFromCatalogue, public ::testing::WithParamInterface<CatalogueBrokenCase> {};

TEST_P(BrokenLevel, IsNamedAndTheOthersStillOpen) {
    const CatalogueBrokenCase& c = GetParam();
    AddLevel("alpha");
    AddLevel("gamma");
    // beta stands between two good levels, so a catalogue that dropped it would turn gamma into
    // level 2 and fail the checks below.
    if (c.hasTemplate) AddLevel("beta", c.hasThumbnail, c.root);
    Write("levels/catalogue.json", R"({"main": ["alpha", "beta", "gamma"]})");
    // Unlocks all three levels. The refusal of level 2 further down is then due to its fault and
    // not to the padlock.
    eng::Prefs::SetInt("LevelActived", 3);
    // Capturing starts before the load, so the fault is caught whichever of the next steps reports
    // it.
    eng::LogCapture log;
    LoadMenu();
    menu->ConvertDataLevels("");
    menu->gameObject().SetActive(true);
    EXPECT_TRUE(log.ContainsError(c.wantError)) << c.wantError;
    ASSERT_EQ(menu->levelButtons.size(), 3u);
    EXPECT_EQ(menu->levelCount(), 3);
    EXPECT_EQ(menu->tmpLevelActived->text(), "3/3");
    menu->OpenLevel(3);
    // Level 3 still opens gamma, which shows that the broken entry kept its place in the
    // numbering.
    EXPECT_NE(world.FindByPath("PlayArea/gamma(Clone)"), nullptr);
    // In the NoThumbnail row beta has a sound template and lacks only its picture, so the refusal
    // is expected just for a missing template or a wrongly named root.
    if (!c.hasTemplate || *c.root) {
        // Drops the earlier lines so that the match can come only from this OpenLevel call.
        log.Clear();
        menu->OpenLevel(2);
        EXPECT_TRUE(log.ContainsError("OpenLevel: level 2 is not in the catalogue"));
    }
    // Neither the fault nor the refused open may change the stored progress.
    EXPECT_EQ(eng::Prefs::GetInt("LevelActived"), 3);
}

INSTANTIATE_TEST_SUITE_P(
    MenuFromCatalogue, BrokenLevel,
    ::testing::Values(CatalogueBrokenCase{"UnknownLevel", false, false, "",
                                 "levels/catalogue.json: main[1] 'beta': template does not load: levels/beta/template.json: file not found"},
                      CatalogueBrokenCase{"NoThumbnail", true, false, "", "levels/catalogue.json: main[1] 'beta': no thumbnail"},
                      CatalogueBrokenCase{"RootNamedOtherwise", true, true, "other",
                                 "levels/catalogue.json: main[1] 'beta': the root object of levels/beta/template.json is "
                                 "'other': it must be named after its folder"}),
    [](const ::testing::TestParamInfo<CatalogueBrokenCase>& i) { return std::string(i.param.name); });

// An unusable catalogue file: the menu has no levels, says why, and leaves
// everything stored as it was.
TEST_F(MenuFromCatalogue, AnUnusableCatalogueLeavesTheStoredProgressAlone) {
    Write("levels/catalogue.json", R"({"main": ["alpha",)");
    // The three values differ from what a fresh install would hold, so a reset to defaults would
    // show up in the checks at the end.
    eng::Prefs::SetInt("LevelActived", 4);
    eng::Prefs::SetInt("CurrentLevel", 3);
    eng::Prefs::SetString("default_data_levels", R"({"dataLevels":[{"indexLevelInResources":0,"currentIndexLevel":0}]})");
    eng::LogCapture log;
    LoadMenu();
    menu->ConvertDataLevels("");
    menu->gameObject().SetActive(true);
    // Level 1 is within the stored progress of 4, but there are no levels to open. The attempt
    // must not write CurrentLevel, which is checked below to be still 3.
    menu->OpenLevel(1);
    // Two errors are wanted: the parser's, which names the fault in the file, and the menu's,
    // which tells what follows from it.
    EXPECT_TRUE(log.ContainsError("levels/catalogue.json: invalid JSON"));
    EXPECT_TRUE(log.ContainsError("the catalogue 'levels/catalogue.json' is not usable: the menu has no levels"));
    EXPECT_EQ(menu->levelCount(), 0);
    EXPECT_TRUE(menu->levelButtons.empty());
    EXPECT_EQ(eng::Prefs::GetInt("LevelActived"), 4);
    EXPECT_EQ(eng::Prefs::GetInt("CurrentLevel"), 3);
    EXPECT_EQ(eng::Prefs::GetString("default_data_levels"), R"({"dataLevels":[{"indexLevelInResources":0,"currentIndexLevel":0}]})");
}

// The scene checks of a catalogue-made menu, by field.
TEST_F(MenuFromCatalogue, SceneChecksNameTheFieldAndTheCatalogueEntry) {
    AddLevel("alpha");
    // beta is listed without a folder, so the unedited scene already has a fault to report, and
    // that fault can stand beside the one a row adds.
    Write("levels/catalogue.json", R"({"main": ["alpha", "beta"]})");
    struct Case {
        const char* find;
        const char* replace;
        const char* want;
    };
    // Each row swaps one snippet of kScene for another and names the message that must follow. The
    // first row has an empty snippet and checks the scene as it stands.
    const Case cases[] = {
        {"", "", "MenuManager.catalogue: levels/catalogue.json: main[1] 'beta': no file levels/beta/template.json"},
        {R"("catalogue": "levels/catalogue.json",)", R"("catalogue": "levels/catalogue.json", "levelTemplates": [],
          "spriteThumnailLevel": [null],)",
         "MenuManager.spriteThumnailLevel: filled from the catalogue 'levels/catalogue.json': leave it out of the scene"},
        {R"("levelTile": {"ref": "tile"},)", "", "MenuManager.levelTile: the tile template the menu copies for each level is not set"},
        {R"("id": "tile", "active": false,)", R"("id": "tile",)", "MenuManager.levelTile: tile template 'MenuCanvas/Panel/LevelTile' must be inactive"},
        {R"("method": "OpenLevel", "argument": "Int", "int": 0)", R"("method": "OpenSettingUI")",
         "MenuManager.levelTile: tile template 'MenuCanvas/Panel/LevelTile' must call OpenLevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        std::string text = kScene;
        if (*c.find) {
            const std::size_t at = text.find(c.find);
            // A snippet that has drifted from the scene's text stops the test here and is printed,
            // instead of making replace throw.
            ASSERT_NE(at, std::string::npos) << c.find;
            text.replace(at, std::string(c.find).size(), c.replace);
        }
        eng::World w;
        eng::SceneLoadOptions options;
        // Nothing is woken: the validate hooks judge the scene as data, before any level is put
        // into the menu.
        options.wake = false;
        options.runValidateHooks = true;
        const eng::SceneLoadResult r = eng::SceneLoader::LoadText(text, "menu.json", w, options);
        std::string got;
        for (const eng::SceneError& e : r.errors)
            if (e.component == "MenuManager") got += e.component + "." + e.field + ": " + e.message + "\n";
        // Searched as a fragment, because the beta fault may be reported along with the wanted
        // one.
        EXPECT_NE(got.find(c.want), std::string::npos) << got;
    }
}

}  // namespace
