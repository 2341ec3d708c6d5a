/*
 * Supplies the report preview's toolbar icons. Each command first asks the desktop icon theme by
 * name and otherwise takes a standard pixmap from the given style. Zoom in and zoom out instead
 * fall back to magnifiers painted here at three sizes.
 */
#include "reports/ReportPreviewIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>

namespace reports {

namespace {

// A magnifying glass with a plus or a minus, in the text colour.
QIcon magnifier(bool plus)
{
    QIcon icon;
    // Each size is painted separately into one icon, so a toolbar can take the closest size rather
    // than scaling a single pixmap.
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawing uses a 32-unit grid: at 16 pixels the scale is 0.5, so the 19-unit ring is
        // 9.5 pixels across.
        painter.scale(size / 32.0, size / 32.0);
        // The ink is read from the application palette when the icon is built, so the icon follows
        // the palette current at that moment.
        const QColor ink = QApplication::palette().color(QPalette::WindowText);
        painter.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawEllipse(QRectF(3, 3, 19, 19));
        painter.drawLine(QLineF(8, 12.5, 17, 12.5));
        if (plus)
            painter.drawLine(QLineF(12.5, 8, 12.5, 17));
        // The handle is drawn with a thicker pen than the ring and the sign.
        painter.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QLineF(20, 20, 28, 28));
        // The painter is ended before the pixmap is added to the icon, because the pixmap is still
        // its paint device until then.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon previewIcon(PreviewIcon icon, const QStyle *style)
{
    const auto themed = [style](const char *name, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QLatin1String(name), style->standardIcon(fallback));
    };
    switch (icon) {
    case PreviewIcon::Print:
        return themed("document-print", QStyle::SP_FileIcon);
    case PreviewIcon::PageSetup:
        return themed("document-page-setup", QStyle::SP_FileDialogDetailedView);
    case PreviewIcon::Export:
        return themed("document-save-as", QStyle::SP_DialogSaveButton);
    case PreviewIcon::ZoomIn:
        return QIcon::fromTheme(QStringLiteral("zoom-in"), magnifier(true));
    case PreviewIcon::ZoomOut:
        return QIcon::fromTheme(QStringLiteral("zoom-out"), magnifier(false));
    case PreviewIcon::Find:
        return themed("edit-find", QStyle::SP_FileDialogContentsView);
    case PreviewIcon::FindNext:
        return themed("go-down", QStyle::SP_ArrowDown);
    case PreviewIcon::FirstPage:
        return themed("go-first", QStyle::SP_MediaSkipBackward);
    case PreviewIcon::PreviousPage:
        return themed("go-previous", QStyle::SP_ArrowLeft);
    case PreviewIcon::NextPage:
        return themed("go-next", QStyle::SP_ArrowRight);
    case PreviewIcon::LastPage:
        return themed("go-last", QStyle::SP_MediaSkipForward);
    case PreviewIcon::Close:
        return themed("window-close", QStyle::SP_DialogCloseButton);
    }
    // Reached only for a value outside the enum; it gives an empty icon.
    return {};
}

} // namespace reports
