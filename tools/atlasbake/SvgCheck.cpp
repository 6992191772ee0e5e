/*
 * Scans SVG text by hand, refuses what the rasteriser would not draw, and works out the sprite's
 * size. CheckSvg runs a Parser, whose Document step walks the top level and hands the root to
 * Element, which calls itself for each child. The root's attributes are kept on the way and
 * RootSize reads them afterwards, so it must run second. The first fault ends the scan; faults in
 * the markup carry a line number, faults in the size do not.
 */
#include "tools/atlasbake/SvgCheck.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

namespace atlasbake {

namespace {

// Elements the rasteriser draws or reads (gradients). Anything else would be
// dropped without a word, so it is refused; names with a namespace prefix are
// editor data that draws nothing and is let through.
constexpr std::array kDrawnElements = {
    "svg", "g", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon",
    "defs", "linearGradient", "radialGradient", "stop", "title", "desc", "metadata",
};

// The message in RootSize repeats this number, as the one in Element does for the depth limit
// below.
constexpr float kMaxSide = 4096;  // larger sources are certainly a unit mistake
constexpr int kMaxDepth = 256;     // bounds the recursion of the element reader

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The colon counts as part of a name, so a namespace prefix stays attached and Element can look
// for it.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':';
}

// Holds a view of the text, not a copy, so the text must outlive the parser. One object serves one
// run, since position, line and root attributes are not reset.
class Parser {
public:
    explicit Parser(std::string_view t) : t_(t) {}

    bool Run(SvgInfo& info, std::string& error) {
        if (!Document()) {
            error = "line " + std::to_string(line_) + ": " + error_;
            return false;
        }
        return RootSize(info, error);
    }

private:
    // Returns false so that a caller can record the message and give up in one statement.
    bool Fail(std::string msg) {
        error_ = std::move(msg);
        return false;
    }
    bool AtEnd() const { return p_ >= t_.size(); }
    // substr throws if its start lies past the end, which cannot happen because Advance stops at
    // the size. At the end of the text the view is empty and the answer is false.
    bool StartsWith(std::string_view s) const { return t_.substr(p_, s.size()) == s; }
    // Every move of p_ goes through here, which is what keeps line_ right; setting p_ directly
    // would miss line breaks.
    void Advance(std::size_t n) {
        for (std::size_t i = 0; i < n && p_ < t_.size(); ++i)
            if (t_[p_++] == '\n') ++line_;
    }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(t_[p_])) Advance(1);
    }
    // Skips to just past `end`; false when the file ends first.
    bool SkipPast(std::string_view end, const char* what) {
        std::size_t q = t_.find(end, p_);
        // Nothing has been skipped yet, so the reported line is the one where the construct opens.
        if (q == std::string_view::npos) return Fail(std::string("unterminated ") + what);
        Advance(q + end.size() - p_);
        return true;
    }
    // Gives an empty string, without moving, when no name starts here; Element turns that into an
    // error.
    std::string Name() {
        std::size_t s = p_;
        while (!AtEnd() && IsNameChar(t_[p_])) Advance(1);
        return std::string(t_.substr(s, p_ - s));
    }

    bool Document() {
        // Must come before SkipSpace and the tests below, which would take these bytes for stray
        // text.
        if (StartsWith("\xEF\xBB\xBF")) Advance(3);  // UTF-8 byte order mark
        bool sawRoot = false;
        while (true) {
            SkipSpace();
            if (AtEnd()) break;
            if (StartsWith("<?")) {
                if (!SkipPast("?>", "processing instruction")) return false;
            } else if (StartsWith("<!--")) {
                if (!SkipPast("-->", "comment")) return false;
            } else if (StartsWith("<!DOCTYPE")) {
                // The plain "<" test has to stay last, because the other markers begin with the
                // same character.
                if (!SkipPast(">", "DOCTYPE")) return false;
            } else if (StartsWith("<")) {
                if (sawRoot) return Fail("content after the root element");
                if (!Element(true)) return false;
                sawRoot = true;
            } else {
                return Fail("text outside the root element");
            }
        }
        if (!sawRoot) return Fail("no <svg> element (not an SVG file)");
        return true;
    }

    // One element and everything inside it, with p_ on its '<'.
    bool Element(bool isRoot) {
        // The root is level 1, so 256 levels pass and the 257th is refused.
        if (++depth_ > kMaxDepth) return Fail("elements nested deeper than 256 levels");
        // Lowers the depth on each return below, so siblings are counted at the same level.
        struct Leave { int& d; ~Leave() { --d; } } leave{depth_};
        Advance(1);
        std::string name = Name();
        if (name.empty()) return Fail("expected an element name after '<'");
        if (isRoot && name != "svg") return Fail("the root element is <" + name + ">, not <svg>");
        if (!isRoot && name == "svg") return Fail("nested <svg> elements are not drawn by the rasteriser");
        // A prefix excuses just this element's own name. Its children still come through Element,
        // so an unknown name without a prefix inside it is refused.
        if (name.find(':') == std::string::npos) {
            bool known = false;
            for (const char* k : kDrawnElements) known = known || name == k;
            if (!known) return Fail("<" + name + "> is not drawn by the rasteriser (use paths and basic shapes)");
        }
        std::map<std::string, std::string> attrs;
        while (true) {
            // Noted before the space is skipped, because it matters only if another attribute
            // follows: a="1"b="2" is refused, while a="1"> is fine.
            bool spaced = !AtEnd() && IsSpace(t_[p_]);
            SkipSpace();
            if (AtEnd()) return Fail("unterminated <" + name + "> tag");
            if (StartsWith("/>")) {
                Advance(2);
                // A self-closed root never reaches the assignment after this loop, so its
                // attributes are saved here as well.
                if (isRoot) rootAttrs_ = std::move(attrs);
                return true;
            }
            if (t_[p_] == '>') {
                Advance(1);
                break;
            }
            if (!spaced) return Fail("expected a space between attributes of <" + name + ">");
            std::string an = Name();
            if (an.empty()) return Fail("unexpected '" + std::string(1, t_[p_]) + "' in <" + name + "> tag");
            SkipSpace();
            if (AtEnd() || t_[p_] != '=') return Fail("attribute '" + an + "' of <" + name + "> has no value");
            Advance(1);
            SkipSpace();
            if (AtEnd() || (t_[p_] != '"' && t_[p_] != '\'')) return Fail("value of '" + an + "' is not quoted");
            char q = t_[p_];
            Advance(1);
            // Looks for the same quote that opened the value, so the other kind may appear inside
            // it. The value is kept as written, without decoding entities.
            std::size_t end = t_.find(q, p_);
            if (end == std::string_view::npos) return Fail("unterminated value of '" + an + "'");
            std::string value(t_.substr(p_, end - p_));
            // XML forbids this character in a value. The test also catches a forgotten closing
            // quote, where the value would run on into a later tag.
            if (value.find('<') != std::string::npos) return Fail("'<' inside the value of '" + an + "'");
            Advance(end + 1 - p_);
            // emplace leaves an existing entry alone and reports false, which exposes the
            // duplicate.
            if (!attrs.emplace(an, std::move(value)).second) return Fail("attribute '" + an + "' given twice");
        }
        if (isRoot) rootAttrs_ = std::move(attrs);
        // Children and text until the matching end tag.
        while (true) {
            // Text between tags is passed over unread, since it has no bearing on the checks.
            std::size_t lt = t_.find('<', p_);
            if (lt == std::string_view::npos) {
                // Moves to the end so that the reported line is the last one, where the end tag
                // was still missing.
                Advance(t_.size() - p_);
                return Fail("<" + name + "> is never closed");
            }
            Advance(lt - p_);
            if (StartsWith("</")) {
                Advance(2);
                std::string closing = Name();
                SkipSpace();
                if (AtEnd() || t_[p_] != '>') return Fail("malformed end tag </" + closing);
                // In <g><path></g> the inner call for path meets </g>, and the error names both.
                if (closing != name) return Fail("</" + closing + "> closes <" + name + ">");
                Advance(1);
                return true;
            }
            if (StartsWith("<!--")) {
                if (!SkipPast("-->", "comment")) return false;
            } else if (StartsWith("<![CDATA[")) {
                // Skipped as a block, so that a '<' inside it is not taken for a tag.
                if (!SkipPast("]]>", "CDATA section")) return false;
            } else if (StartsWith("<?")) {
                if (!SkipPast("?>", "processing instruction")) return false;
            } else if (!Element(false)) {
                // The child has already recorded its message, so the failure is just passed up.
                return false;
            }
        }
    }

    // A length in SVG pixels: a number, optionally with "px".
    static bool Length(std::string_view s, float& out) {
        while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
        while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
        // A bare "px" is too short to be stripped and then fails as a number.
        if (s.size() > 2 && s.substr(s.size() - 2) == "px") s.remove_suffix(2);
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // The number must use up the whole text: "24px" has become "24" and passes, while "10mm"
        // stops at the 'm' and fails. from_chars also reads "inf" and "nan", hence the last test.
        return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
    }

    // Each side is settled on its own, and the root's attribute wins over the viewBox. With
    // viewBox "0 0 64 32", width="128" and no height, the result is 128 by 32.
    bool RootSize(SvgInfo& info, std::string& error) {
        auto w = rootAttrs_.find("width");
        auto h = rootAttrs_.find("height");
        auto vb = rootAttrs_.find("viewBox");
        // Zero stands for "no viewBox", as an accepted one has positive sides.
        float vbw = 0, vbh = 0;
        if (vb != rootAttrs_.end()) {
            std::vector<float> nums;
            std::string cur;
            auto flush = [&]() {
                // Two separators in a row, as in "0, 0", leave nothing to convert, and that is no
                // error.
                if (cur.empty()) return true;
                float v = 0;
                if (!Length(cur, v)) return false;
                nums.push_back(v);
                cur.clear();
                return true;
            };
            // The added space flushes the last number, which has no separator after it.
            for (char c : vb->second + " ") {
                if (IsSpace(c) || c == ',') {
                    if (!flush()) break;
                } else {
                    cur += c;
                }
            }
            if (nums.size() != 4 || nums[2] <= 0 || nums[3] <= 0) {
                error = "viewBox \"" + vb->second + "\" is not four numbers with a positive width and height";
                return false;
            }
            vbw = nums[2];
            vbh = nums[3];
        }
        auto side = [&](auto it, float fallback, const char* what, float& out) {
            if (it == rootAttrs_.end()) {
                if (fallback <= 0) {
                    error = std::string("the <svg> element has no ") + what + " and no viewBox";
                    return false;
                }
                out = fallback;
                return true;
            }
            // Writes to out before the range test below, so info is meaningful only when the check
            // succeeds.
            if (!Length(it->second, out)) {
                error = std::string(what) + " \"" + it->second + "\" is not a length in pixels (write a number or px)";
                return false;
            }
            if (out <= 0 || out > kMaxSide) {
                error = std::string(what) + " " + it->second + " is outside 0 < size <= 4096";
                return false;
            }
            return true;
        };
        // A fault in the width stops here, so the height is not looked at and one error is
        // reported.
        return side(w, vbw, "width", info.width) && side(h, vbh, "height", info.height);
    }

    std::string_view t_;
    std::size_t p_ = 0;
    int line_ = 1;
    int depth_ = 0;
    std::string error_;
    std::map<std::string, std::string> rootAttrs_;
};

}  // namespace

bool CheckSvg(std::string_view text, SvgInfo& info, std::string& error) {
    Parser p(text);
    return p.Run(info, error);
}

}  // namespace atlasbake
