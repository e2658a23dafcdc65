#include "tools/AudioBoundarySnap.h"

std::optional<int64_t> AudioBoundarySnap::nearest (const std::vector<float>&, int64_t, int, int64_t, int64_t)
{
    return std::nullopt;
}
