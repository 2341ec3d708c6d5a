/*
 * A tile widget that keeps the decoded photo and a pixmap scaled to its current size. The pixmap
 * is rebuilt on the first paint after each resize. With no image the tile draws its caption
 * instead, and it reports its record on a left click once setRecord has set one.
 */
#include "gallery/PhotoTile.h"

#include "app/Error.h"

#include <QMouseEvent>
#include <QPainter>

namespace gallery {

PhotoTile::PhotoTile(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PhotoTile::setPicture(const QByteArray &bytes)
{
    // The old image is dropped and a repaint queued before decoding, so a failed decode leaves the
    // tile blank rather than showing the previous photo.
    m_image = QImage();
    m_scaled = QPixmap();
    update();
    if (bytes.isEmpty())
        return;
    QImage image;
    if (!image.loadFromData(bytes))
        throw velmora::Error(QStringLiteral("Фото сотрудника повреждено или записано в неизвестном формате"));
    m_image = image;
}

void PhotoTile::setRecord(int record, const QString &emptyCaption)
{
    m_record = record;
    m_caption = emptyCaption;
    setCursor(Qt::PointingHandCursor);
    update();
}

void PhotoTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        if (!m_caption.isEmpty())
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_caption);
        return;
    }
    // The image is scaled in device pixels: on a ratio-2 screen a 100x80 tile fits it into
    // 200x160, and the pixmap is marked ratio 2.
    if (m_scaled.isNull() && width() > 0 && height() > 0) {
        m_scaled = QPixmap::fromImage(
            m_image.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(devicePixelRatioF());
    }
    const QSizeF shown = m_scaled.deviceIndependentSize();
    // Centring example: a 60x80 fitted photo in a 100x80 tile is drawn at x 20, y 0.
    painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), m_scaled);
}

void PhotoTile::resizeEvent(QResizeEvent *event)
{
    m_scaled = QPixmap();
    QWidget::resizeEvent(event);
}

void PhotoTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A tile left blank by a damaged photo has no record and no click.
    if (event->button() == Qt::LeftButton && m_record >= 0 && rect().contains(event->position().toPoint()))
        Q_EMIT clicked(m_record);
    QWidget::mouseReleaseEvent(event);
}

} // namespace gallery
