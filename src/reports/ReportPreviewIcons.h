#pragma once

#include <QIcon>

class QStyle;

namespace reports {

enum class PreviewIcon {
    Print,
    PageSetup,
    Export,
    ZoomIn,
    ZoomOut,
    Find,
    FindNext,
    FirstPage,
    PreviousPage,
    NextPage,
    LastPage,
    Close
};

// The desktop theme's icon for a preview command, or the style's own (drawn ones for the zoom, which
// the styles lack) where the desktop has no icon theme.
QIcon previewIcon(PreviewIcon icon, const QStyle *style);

} // namespace reports
