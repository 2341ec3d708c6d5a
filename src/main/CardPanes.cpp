/*
 * Computes the widths of the photo, card and event panes with one pure function. Each side pane is
 * first raised to its minimum. When the room is short, the shortfall comes from both side panes in
 * proportion to what each has above its minimum.
 */
#include "main/CardPanes.h"

#include <algorithm>

namespace mainwindow {

PaneWidths fitPanes(int available, int photo, int events, int cardMinimum, int paneMinimum)
{
    photo = std::max(photo, paneMinimum);
    events = std::max(events, paneMinimum);
    available = std::max(available, 0);
    const int missing = photo + events + cardMinimum - available;
    if (missing > 0) {
        // Shrink both side panes in proportion, as far as their minimum allows.
        const int shrinkable = (photo - paneMinimum) + (events - paneMinimum);
        const int take = std::min(missing, shrinkable);
        if (shrinkable > 0) {
            // Example: available 500, photo 400, events 345, card minimum 200, pane minimum 60.
            // The shortfall is 445 and the shrinkable room is 625, so photo gives 242 and events
            // 203, which leaves 158, 200 and 142.
            const int fromPhoto = static_cast<int>(static_cast<long long>(take) * (photo - paneMinimum) / shrinkable);
            photo -= fromPhoto;
            events -= take - fromPhoto;
        }
    }
    return {photo, std::max(0, available - photo - events), events};
}

} // namespace mainwindow
