// pp-atlasbake: bakes art folders of SVG sprites into texture atlases.
//
//   pp-atlasbake --out build/assets/atlases assets/art/ui
//   pp-atlasbake --out build/assets/atlases --name shell_game assets/levels/shell_game/art
//
// writes build/assets/atlases/ui.json and ui_<n>.png (the second: shell_game.json
// and its pages). Several folders may be given; --name takes exactly one. Exit status 1 and one line per fault on
// stderr when a source is wrong.

#include "tools/atlasbake/AtlasBaker.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    CLI::App app{"Bakes folders of SVG sprites into texture atlases (PNG pages and JSON metadata)"};
    std::vector<std::string> sources;
    std::string out;
    bool quiet = false;
    std::string name;
    app.add_option("sources", sources, "Art folders, one per atlas (the folder name is the atlas name)")
        ->required()
        ->check(CLI::ExistingDirectory);
    app.add_option("--out,-o", out, "Folder for the baked atlases")->required();
    app.add_option("--name", name, "The atlas name, instead of the folder's (one source folder only)");
    app.add_flag("--quiet,-q", quiet, "Print nothing on success");
    CLI11_PARSE(app, argc, argv);
    if (!name.empty() && sources.size() != 1) {
        std::fprintf(stderr, "--name names one atlas: give exactly one source folder (%zu given)\n", sources.size());
        return 2;
    }

    int status = 0;
    for (const std::string& src : sources) {
        atlasbake::BakeResult result;
        std::string error;
        if (!atlasbake::BakeAtlas(src, out, result, error, name)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
            continue;
        }
        if (!quiet) {
            std::printf("atlas %s: %zu sprites on %zu page(s)", result.atlas.c_str(), result.sprites.size(),
                        result.pages.size());
            for (const auto& p : result.pages) std::printf(" %dx%d", p.width, p.height);
            std::printf("\n");
        }
    }
    return status;
}
