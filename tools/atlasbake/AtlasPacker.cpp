/*
 * Packs rectangles in three layers: a skyline finds the spot for one rectangle, FillPage feeds it
 * a whole list, and PackRects picks page sizes and repeats until nothing is left. PackRects checks
 * its input first and the later steps rely on that: the size search needs a power of two, and the
 * loop ends because each rectangle fits an empty largest page. Rectangles travel between the
 * layers as indices, so sorting them leaves the caller's order intact.
 */
#include "tools/atlasbake/AtlasPacker.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace atlasbake {

namespace {

// The error text in PackRects spells this number out, so change both together.
constexpr int kMinPageSize = 16;

// Bottom-left skyline: the used area is described by its top edge, a list of
// horizontal segments (here y grows downwards, so "top" is the lowest free y).
class Skyline {
public:
    // The segments run left to right without gaps and together span the page width; Insert and
    // Place both count on this. An empty page is one segment at height 0.
    Skyline(int w, int h) : w_(w), h_(h) { segs_.push_back({0, 0, w}); }

    // Finds the spot whose bottom edge is highest (smallest y + h), then the
    // leftmost. False when the rectangle does not fit anywhere.
    bool Insert(int w, int h, int& outX, int& outY) {
        int bestBottom = std::numeric_limits<int>::max();
        int bestX = 0, bestY = 0;
        std::size_t bestSeg = segs_.size();
        for (std::size_t i = 0; i < segs_.size(); ++i) {
            int x = segs_[i].x;
            // Segments are ordered by x, so once one starts too far right, the later ones do too.
            if (x + w > w_) break;
            int y = 0;
            int covered = 0;
            // The rectangle may span several segments and has to clear the one with the largest y.
            // Over heights 4 and 0 it rests at y = 4, and the gap beside the taller part is lost.
            for (std::size_t j = i; j < segs_.size() && covered < w; ++j) {
                y = std::max(y, segs_[j].y);
                covered = segs_[j].x + segs_[j].w - x;
            }
            if (y + h > h_) continue;
            // The strict comparison keeps the first of several equal spots, which is the leftmost.
            if (y + h < bestBottom) {
                bestBottom = y + h;
                bestX = x;
                bestY = y;
                bestSeg = i;
            }
        }
        if (bestSeg == segs_.size()) return false;
        Place(bestSeg, bestX, bestY, w, h);
        outX = bestX;
        outY = bestY;
        return true;
    }

private:
    struct Seg {
        int x, y, w;
    };

    // On a page 16 wide, a 10x4 rectangle at (0,0) turns {0,0,16} into {0,4,10} and {10,0,6}. A
    // 6x4 one then lands at x = 10, swallows the second segment whole, and the merge leaves the
    // single segment {0,4,16}.
    void Place(std::size_t i, int x, int y, int w, int h) {
        segs_.insert(segs_.begin() + static_cast<std::ptrdiff_t>(i), Seg{x, y + h, w});
        // Cut away what the new segment covers.
        std::size_t j = i + 1;
        while (j < segs_.size()) {
            int newEnd = x + w;
            if (segs_[j].x >= newEnd) break;
            int segEnd = segs_[j].x + segs_[j].w;
            if (segEnd <= newEnd) {
                segs_.erase(segs_.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                segs_[j].w = segEnd - newEnd;
                segs_[j].x = newEnd;
                break;
            }
        }
        // Merge neighbours of equal height.
        for (std::size_t k = 0; k + 1 < segs_.size();) {
            if (segs_[k].y == segs_[k + 1].y) {
                segs_[k].w += segs_[k + 1].w;
                segs_.erase(segs_.begin() + static_cast<std::ptrdiff_t>(k + 1));
            } else {
                ++k;
            }
        }
    }

    int w_, h_;
    std::vector<Seg> segs_;
};

// Page sizes to try, smallest area first, squarer shapes before long ones.
std::vector<PackSize> CandidateSizes(int maxSize) {
    std::vector<PackSize> out;
    // Doubling reaches maxSize itself only when that is a power of two. Shapes longer than 4:1 are
    // left out; the largest square is always in the list.
    for (int w = kMinPageSize; w <= maxSize; w *= 2)
        for (int h = kMinPageSize; h <= maxSize; h *= 2)
            if (w <= 4 * h && h <= 4 * w) out.push_back({w, h});
    // No two sizes compare equal, so the order is fixed. Area 1024, for example, gives 32x32, then
    // 64x16, then 16x64.
    std::sort(out.begin(), out.end(), [](PackSize a, PackSize b) {
        int64_t aa = int64_t{a.width} * a.height, ba = int64_t{b.width} * b.height;
        if (aa != ba) return aa < ba;
        int da = std::abs(a.width - a.height), db = std::abs(b.width - b.height);
        if (da != db) return da < db;
        return a.width > b.width;  // wide before tall
    });
    return out;
}

// Places `order` (indices into rects) on a page of `size`. With `all`, fails
// unless everything fits; otherwise places what fits and leaves the rest.
bool FillPage(std::span<const PackSize> rects, const std::vector<std::size_t>& order, PackSize size, bool all,
              std::vector<PackPlacement>& placed, std::vector<std::size_t>& left) {
    Skyline sky(size.width, size.height);
    // Slot k belongs to order[k]. One that keeps its default page of -1 was not placed.
    placed.assign(order.size(), {});
    left.clear();
    for (std::size_t k = 0; k < order.size(); ++k) {
        const PackSize& r = rects[order[k]];
        PackPlacement p;
        if (sky.Insert(r.width, r.height, p.x, p.y)) {
            p.page = 0;
            placed[k] = p;
        } else {
            // Both output lists are half filled at this point; the next call resets them before
            // use.
            if (all) return false;
            left.push_back(order[k]);
        }
    }
    return true;
}

}  // namespace

bool PackRects(std::span<const PackSize> rects, int maxPageSize, PackResult& out, std::string& error) {
    out = {};
    // A power of two shares no bit with the number below it: 2048 & 2047 is 0, while 48 & 47 is
    // 32. The minimum is tested first and rules out zero and negative values.
    if (maxPageSize < kMinPageSize || (maxPageSize & (maxPageSize - 1)) != 0) {
        error = "maximum page size " + std::to_string(maxPageSize) + " is not a power of two of at least 16";
        return false;
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].width <= 0 || rects[i].height <= 0 || rects[i].width > maxPageSize ||
            rects[i].height > maxPageSize) {
            error = "rectangle " + std::to_string(i) + " (" + std::to_string(rects[i].width) + "x" +
                    std::to_string(rects[i].height) + ") does not fit a " + std::to_string(maxPageSize) + " page";
            return false;
        }
    }
    out.placements.assign(rects.size(), {});
    // Tall first, then wide: the skyline stays flat and little space is lost.
    std::vector<std::size_t> todo(rects.size());
    for (std::size_t i = 0; i < todo.size(); ++i) todo[i] = i;
    std::stable_sort(todo.begin(), todo.end(), [&](std::size_t a, std::size_t b) {
        if (rects[a].height != rects[b].height) return rects[a].height > rects[b].height;
        return rects[a].width > rects[b].width;
    });

    const std::vector<PackSize> sizes = CandidateSizes(maxPageSize);
    std::vector<PackPlacement> placed;
    std::vector<std::size_t> left;
    while (!todo.empty()) {
        int64_t area = 0;
        int maxW = 0, maxH = 0;
        for (std::size_t i : todo) {
            area += int64_t{rects[i].width} * rects[i].height;
            maxW = std::max(maxW, rects[i].width);
            maxH = std::max(maxH, rects[i].height);
        }
        PackSize chosen{};
        bool fitsAll = false;
        for (PackSize s : sizes) {
            // A cheap filter before the real attempt. Enough area is necessary but not sufficient,
            // since the skyline can waste space, so FillPage has the last word.
            if (int64_t{s.width} * s.height < area || s.width < maxW || s.height < maxH) continue;
            if (FillPage(rects, todo, s, true, placed, left)) {
                chosen = s;
                fitsAll = true;
                break;
            }
        }
        if (!fitsAll) {
            chosen = {maxPageSize, maxPageSize};
            FillPage(rects, todo, chosen, false, placed, left);
        }
        const int page = static_cast<int>(out.pages.size());
        out.pages.push_back(chosen);
        for (std::size_t k = 0; k < todo.size(); ++k) {
            if (placed[k].page < 0) continue;
            out.placements[todo[k]] = {page, placed[k].x, placed[k].y};
        }
        // The leftovers keep their sorted order, so one sort serves every page.
        todo = left;
        if (fitsAll) todo.clear();
    }
    return true;
}

}  // namespace atlasbake
