// pp-soundgen: synthesises a sound effect or music loop from a JSON recipe.
//
//   pp-soundgen RECIPE.json -o OUT.wav   (16-bit PCM)
//   pp-soundgen RECIPE.json -o OUT.ogg   (Ogg Vorbis)
//
// Exit status: 0 written, 1 a broken recipe or a write failure (one line on
// stderr naming the file and field), 2 bad arguments.

#include <CLI/CLI.hpp>

#include <iostream>

#include "tools/soundgen/SoundGen.h"

int main(int argc, char** argv) {
    CLI::App cli{"Synthesises a sound from a JSON recipe into a WAV or OGG file.", "pp-soundgen"};
    std::string recipePath, outPath;
    float quality = 0.5f;
    cli.add_option("recipe", recipePath, "The recipe (JSON)")->required();
    cli.add_option("-o,--output", outPath, "The sound file to write (.wav or .ogg)")->required();
    cli.add_option("--quality", quality, "Ogg Vorbis quality, -0.1 to 1")->check(CLI::Range(-0.1f, 1.0f));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : 2;
    }
    std::string error;
    if (!soundgen::BakeFile(recipePath, outPath, quality, error)) {
        std::cerr << "pp-soundgen: " << error << "\n";
        return 1;
    }
    return 0;
}
