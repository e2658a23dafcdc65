/*
 * Finds what a double-click selects between marks. It gives none unless some mark lies both in the
 * view and in the stored audio, and the click falls in [oldestStored, newest). It then walks the
 * ordered marks to find the nearest one on each side of the click.
 */
#include "view/DoubleClickSpan.h"

#include <algorithm>

std::optional<DoubleClickSpan::Span> DoubleClickSpan::betweenMarks (const std::vector<MarkStore::Mark>& marks,
                                                                    int64_t clickFrame, const Extent& extent) noexcept
{
    const auto inView = [&extent] (const MarkStore::Mark& mark)
    {
        return mark.frame >= extent.windowStart && mark.frame <= extent.windowEnd && mark.frame >= extent.oldestStored
            && mark.frame <= extent.newest;
    };
    if (std::none_of (marks.begin(), marks.end(), inView))
        return std::nullopt;

    if (clickFrame < extent.oldestStored || clickFrame >= extent.newest)
        return std::nullopt;

    Span span { extent.oldestStored, extent.newest };
    for (const auto& mark : marks)
    {
        if (mark.frame < extent.oldestStored || mark.frame > extent.newest)
            continue;
        // Example: stored [0, 1000), marks 200 and 600, click 400: start becomes 200 and 600 ends
        // the walk, giving [200, 600); a click exactly on 200 also starts at 200.
        if (mark.frame <= clickFrame)
            span.startFrame = mark.frame;
        else
        {
            span.endFrame = mark.frame;
            break;
        }
    }

    if (span.endFrame <= span.startFrame)
        return std::nullopt;
    return span;
}
