/*
 * Paints made-up employee pictures with QPainter and returns them as JPEG bytes. Look::random
 * draws one index into each colour table. face renders each look once and keeps it in m_faces
 * under a key built from those indexes, so later pictures with the same look reuse it. portrait
 * writes initials on a copy of the cached face; passport draws a whole page with the face scaled
 * into it. Both pass through jpeg, which throws std::runtime_error when encoding fails.
 */
#include "Pictures.h"

#include "Names.h"
#include "Random.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <stdexcept>

namespace acsdemo {

namespace {

constexpr QRgb backgroundColours[] = {0xffb9d3e8, 0xffc8e0c0, 0xffe8d8b9, 0xffd9c8e6,
                                      0xffe6c3c3, 0xffc3e3e0, 0xffdedede, 0xfff0e2c0};
constexpr QRgb skinColours[] = {0xfff3d2b8, 0xffe8bc98, 0xffd4a27c, 0xfff7dcc9};
constexpr QRgb hairColours[] = {0xff2b1d14, 0xff5a3a22, 0xff8a6038, 0xffc9a46a, 0xff8c8c8c};
constexpr QRgb clothesColours[] = {0xff2f3e5c, 0xff3c3c3c, 0xff5c2f2f, 0xff2f5c45};

constexpr int jpegQuality = 82;

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", jpegQuality))
        throw std::runtime_error("cannot encode a JPEG picture (is the Qt JPEG image plugin installed?)");
    return bytes;
}

QFont sansFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Shapes are painted back to front so later ones cover earlier ones: long hair for women, then
// shoulders, neck, face, the hair on top, eyes and the mouth.
void drawFace(QPainter &painter, const Look &look)
{
    const QColor skin = QColor::fromRgb(skinColours[look.skin]);
    const QColor hair = QColor::fromRgb(hairColours[look.hair]);
    painter.setPen(Qt::NoPen);
    if (look.female) { // long hair falls behind the shoulders
        painter.setBrush(hair);
        painter.drawRoundedRect(QRectF(33, 40, 84, 120), 36, 36);
    }
    painter.setBrush(QColor::fromRgb(clothesColours[look.clothes]));
    painter.drawEllipse(QRectF(-10, 150, 170, 130));
    painter.setBrush(skin.darker(108));
    painter.drawRect(QRectF(62, 120, 26, 36));
    painter.setBrush(skin);
    painter.drawEllipse(QRectF(42, 42, 66, 86));
    painter.setBrush(hair);
    QPainterPath top;
    top.moveTo(40, 80);
    top.cubicTo(38, 30, 112, 30, 110, 80);
    top.cubicTo(100, 58, 60, 52, 40, 80);
    painter.drawPath(top);
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(QRectF(59, 80, 7, 5));
    painter.drawEllipse(QRectF(84, 80, 7, 5));
    painter.setPen(QPen(skin.darker(135), 2));
    painter.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree. The arc starts at 200° and sweeps 140° along the
    // lower part of the ellipse, drawn as a smile.
    painter.drawArc(QRectF(64, 100, 22, 12), 200 * 16, 140 * 16);
}

} // namespace

Look Look::random(Random &random, bool female)
{
    Look look;
    look.female = female;
    // Each index stays below its table's size, and no table has more than 8 entries, which the key
    // in face relies on.
    look.background = static_cast<int>(random.between(0, std::size(backgroundColours) - 1));
    look.skin = static_cast<int>(random.between(0, std::size(skinColours) - 1));
    look.hair = static_cast<int>(random.between(0, std::size(hairColours) - 1));
    look.clothes = static_cast<int>(random.between(0, std::size(clothesColours) - 1));
    return look;
}

const QImage &Pictures::face(const Look &look)
{
    // Each colour index is one base-8 digit and female is a final binary digit, so distinct looks
    // give distinct keys. For example, background 2, skin 1, hair 3, clothes 0 and female give
    // (((2·8+1)·8+3)·8+0)·2+1 = 2225.
    const int key = (((look.background * 8 + look.skin) * 8 + look.hair) * 8 + look.clothes) * 2 + int(look.female);
    auto found = m_faces.find(key);
    if (found != m_faces.end())
        return found->second;
    QImage image(portraitWidth, portraitHeight, QImage::Format_RGB32);
    image.fill(backgroundColours[look.background]);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawFace(painter, look);
    painter.end();
    return m_faces.emplace(key, std::move(image)).first->second;
}

QByteArray Pictures::portrait(const Look &look, const QString &initials)
{
    // copy() keeps the cached face unchanged for later calls.
    QImage image = face(look).copy();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(255, 255, 255, 230));
    painter.setFont(sansFont(26, true));
    // The initials are centred in a band 36 pixels high that starts 160 pixels down.
    painter.drawText(QRectF(0, 160, portraitWidth, 36), Qt::AlignCenter, initials);
    painter.end();
    return jpeg(image);
}

QByteArray Pictures::passport(const Look &look, const PersonName &name, QDate birth, const QString &number)
{
    QImage image(320, 220, QImage::Format_RGB32);
    image.fill(QColor(240, 228, 222));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 170, 170), 1));
    // Each line drops 6 pixels across the page, and a new line starts every 12 pixels.
    for (int y = 8; y < image.height(); y += 12) // the guilloche lines of the page
        painter.drawLine(0, y, image.width(), y + 6);
    // The cached face is scaled into a 90 by 120 frame on the left.
    painter.drawImage(QRectF(14, 46, 90, 120), face(look));

    painter.setPen(QColor(60, 40, 40));
    painter.setFont(sansFont(12, true));
    painter.drawText(QRectF(0, 10, image.width(), 20), Qt::AlignCenter, QStringLiteral("ПАСПОРТ"));
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("Фамилия"), name.lastName.toUpper()},
        {QStringLiteral("Имя"), name.firstName.toUpper()},
        {QStringLiteral("Отчество"), name.secondName.trimmed().toUpper()},
        {QStringLiteral("Пол"), name.female ? QStringLiteral("ЖЕН.") : QStringLiteral("МУЖ.")},
        {QStringLiteral("Дата рождения"), birth.isValid() ? birth.toString(u"dd.MM.yyyy") : QString()},
    };
    int y = 50;
    // Each field is a small label with its value in bold 14 pixels below, taking 26 pixels per
    // field from y 50.
    for (const auto &[label, value] : fields) {
        painter.setFont(sansFont(8, false));
        painter.drawText(QPointF(116, y), label);
        painter.setFont(sansFont(11, true));
        painter.drawText(QPointF(116, y + 14), value);
        y += 26;
    }
    painter.setPen(QColor(170, 30, 30));
    painter.setFont(sansFont(13, true));
    // Moving to the lower right corner and turning by -90° makes the number read upward along the
    // right edge.
    painter.translate(306, 200);
    painter.rotate(-90);
    painter.drawText(QPointF(0, 0), number);
    painter.end();
    return jpeg(image);
}

} // namespace acsdemo
