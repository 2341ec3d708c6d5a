/*
 * Draws a round lamp with a radial highlight whose colour and tooltip follow setOn; each change
 * repaints.
 */
#include "app/StatusLamp.h"

#include <QPainter>
#include <QRadialGradient>

namespace app {

StatusLamp::StatusLamp(QWidget *parent)
    : QWidget(parent)
{
    setToolTip(QStringLiteral("Соединение с сервером закрыто"));
}

void StatusLamp::setOn(bool on)
{
    m_on = on;
    setToolTip(on ? QStringLiteral("Соединение с сервером открыто")
                  : QStringLiteral("Соединение с сервером закрыто"));
    update();
}

QSize StatusLamp::sizeHint() const
{
    return {22, 16};
}

void StatusLamp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The diameter leaves 2 pixels on each side of the shorter dimension. At the 22 by 16 size
    // hint, d is 12 and the circle starts at (5, 2).
    const int d = qMin(width(), height()) - 4;
    const QRectF circle((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    const QColor colour = m_on ? QColor(0x1F, 0xB8, 0x3A) : QColor(0xE0, 0x24, 0x24);
    // The highlight centre sits d/5 up and left of the middle, with a radius of 0.7d, lighter at
    // its centre.
    QRadialGradient glow(circle.center() - QPointF(d / 5.0, d / 5.0), d * 0.7);
    glow.setColorAt(0, colour.lighter(170));
    glow.setColorAt(1, colour);
    painter.setBrush(glow);
    // The outline is a darker shade of the fill colour.
    painter.setPen(colour.darker(150));
    painter.drawEllipse(circle);
}

} // namespace app
