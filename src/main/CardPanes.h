#pragma once

namespace mainwindow {

// Widths of the card region's three panes: photo, card fields, events.
struct PaneWidths
{
    int photo = 0;
    int card = 0;
    int events = 0;
    bool operator==(const PaneWidths &) const = default;
};

// Splits `available` pixels among the panes. The photo and event panes keep the widths the operator
// chose while the card fields still get `cardMinimum`; when the window is too narrow for that, the
// missing width comes from the photo and event panes in proportion to their chosen widths (never
// below `paneMinimum`), and they get it back as the window grows.
PaneWidths fitPanes(int available, int photo, int events, int cardMinimum, int paneMinimum);

} // namespace mainwindow
