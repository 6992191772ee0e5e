// Checks an SVG source before it is rasterised. The rasteriser is lenient: a
// truncated file or an element it cannot draw gives a silently wrong picture,
// so the baker refuses those here with the line that is wrong.
#pragma once

#include <string>
#include <string_view>

namespace atlasbake {

struct SvgInfo {
    float width = 0;   // the picture's size in SVG pixels
    float height = 0;
};

// Well-formed XML with one <svg> root, a size in pixels (width and height, or
// a viewBox), and only elements the rasteriser draws. On failure `error` is
// "line N: what is wrong".
bool CheckSvg(std::string_view text, SvgInfo& info, std::string& error);

}  // namespace atlasbake
