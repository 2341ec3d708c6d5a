/*
 * Decodes picture bytes with QImageReader and keeps the decoded image together with the original
 * bytes and their format. Bytes that fail to decode clear the widget. Painting builds a scaled
 * pixmap on the first paint after a change; the cached pixmap is dropped when a new picture is set
 * or the widget is resized. Two context-menu actions, enabled only while a picture is present,
 * copy the decoded image to the clipboard or write the original bytes to a file chosen through
 * app::chooseSaveFile.
 */
#include "browser/CardPicture.h"

#include "app/Error.h"
#include "app/SaveFileDialog.h"
#include "app/WaitText.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

namespace browser {

namespace {

// Shared by the save action's text and the save dialog's caption.
const QString kSaveCaption = QStringLiteral("Сохранить как...");

// Maps the reader's format name to a file suffix: "jpeg" gives "jpg", "tiff" gives "tif", and any
// other name, such as "png", is used as is.
QString suffixOf(const QByteArray &format)
{
    if (format == "jpeg")
        return QStringLiteral("jpg");
    if (format == "tiff")
        return QStringLiteral("tif");
    return QString::fromLatin1(format);
}

} // namespace

CardPicture::CardPicture(QWidget *parent)
    : QWidget(parent)
    , m_copy(new QAction(QStringLiteral("Копировать"), this))
    , m_save(new QAction(kSaveCaption, this))
{
    // With no system background and no auto-fill, the area outside the centred pixmap is not
    // painted, so the parent shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(16, 16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The widget's own actions make up its right-click menu, so adding m_copy and m_save is all
    // the menu needs.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(m_copy);
    addAction(m_save);
    connect(m_copy, &QAction::triggered, this, &CardPicture::copyToClipboard);
    connect(m_save, &QAction::triggered, this, &CardPicture::saveToFile);
    // No picture is loaded yet, so this disables both actions.
    updateActions();
}

void CardPicture::setBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Asked before reading: afterwards the reader no longer knows.
    const QByteArray format = reader.format();
    QImage image = reader.read();
    // A failed decode also removes the previous picture rather than leaving it on screen.
    if (image.isNull()) {
        clear();
        return;
    }
    m_bytes = bytes;
    m_format = format;
    m_image = std::move(image);
    // Dropping the cached pixmap makes the next paint rescale the new image.
    m_scaled = QPixmap();
    updateActions();
    update();
}

void CardPicture::clear()
{
    m_bytes.clear();
    m_format.clear();
    m_image = QImage();
    m_scaled = QPixmap();
    updateActions();
    update();
}

void CardPicture::updateActions()
{
    m_copy->setEnabled(hasPicture());
    m_save->setEnabled(hasPicture());
}

void CardPicture::copyToClipboard()
{
    if (hasPicture())
        QApplication::clipboard()->setImage(m_image);
}

void CardPicture::saveToFile()
{
    if (!hasPicture())
        return;
    const QString suffix = suffixOf(m_format);
    // The format "jpeg", for example, gives the filter "JPEG (*.jpg)".
    const QString filter = QStringLiteral("%1 (*.%2)").arg(QString::fromLatin1(m_format).toUpper(), suffix);
    QString path = app::chooseSaveFile(window(), kSaveCaption, QString(), filter);
    if (path.isEmpty())
        return;
    // A name with no suffix gets the format's suffix, so "photo" becomes "photo.jpg"; a suffix the
    // user typed is kept, even if it differs.
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    // The original bytes: saving must not re-encode (and degrade) the picture.
    const QByteArray bytes = m_bytes;
    app::runAction(this, QStringLiteral("Сохранение изображения!"),
                   QStringLiteral("Ждите, идет сохранение изображения..."), [&path, &bytes] {
                       QSaveFile file(path);
                       // QSaveFile replaces the target only on commit, so a failed open, a short
                       // write or a failed commit leaves any existing file untouched and raises an
                       // error instead.
                       if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                           throw velmora::Error(QStringLiteral("Не удалось записать файл \"%1\": %2")
                                                    .arg(QDir::toNativeSeparators(path), file.errorString()));
                   });
}

void CardPicture::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    // The image is scaled in device pixels so it stays sharp on high-DPI screens; the pixmap's
    // ratio then maps it back to logical size.
    const QSize area = size() * devicePixelRatioF();
    if (m_scaled.isNull()) {
        m_scaled = QPixmap::fromImage(m_image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(devicePixelRatioF());
    }
    const QSizeF shown = m_scaled.deviceIndependentSize();
    QPainter painter(this);
    // Half of the leftover width and height goes on each side, which centres the fitted picture.
    painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), m_scaled);
}

void CardPicture::resizeEvent(QResizeEvent *)
{
    // The cached pixmap no longer fits the new size, so the next paint rebuilds it.
    m_scaled = QPixmap();
}

} // namespace browser
