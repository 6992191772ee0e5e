// Renders a recipe to mono samples in -1..1.
#pragma once

#include <string>
#include <vector>

#include "tools/soundgen/Recipe.h"

namespace soundgen {

struct Rendered {
    int sampleRate = 0;
    std::vector<float> samples;  // mono, normalised to the recipe's peak
};

// False with `error` set when the recipe renders silence.
bool Render(const Recipe& recipe, Rendered& out, std::string& error);

}  // namespace soundgen
