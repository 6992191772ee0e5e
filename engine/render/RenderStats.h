// What one frame cost the GPU side, for the dump and the benchmarks.
#pragma once

#include <cstdint>

namespace eng {

struct RenderStats {
    int64_t drawCalls = 0;       // glDrawElements calls into the frame (masks and overlays included)
    int64_t batches = 0;         // batches of the frame's draw lists
    int64_t renderers = 0;       // world renderers drawn (masks included)
    int64_t textureUploads = 0;  // texture creations and region updates
    int64_t uploadedTexels = 0;  // texels sent by those uploads
};

}  // namespace eng
