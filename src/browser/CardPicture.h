#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

class QAction;

namespace browser {

// The card's picture: shows the bytes of any format Qt reads, in proportion, centred, on a
// transparent background. Its context menu copies the picture or saves its original bytes.
class CardPicture : public QWidget
{
    Q_OBJECT
public:
    explicit CardPicture(QWidget *parent = nullptr);

    // Bytes no reader understands leave the frame empty; nothing is raised.
    void setBytes(const QByteArray &bytes);
    void clear();

    bool hasPicture() const { return !m_image.isNull(); }
    QImage image() const { return m_image; }
    QByteArray bytes() const { return m_bytes; }
    // The format the bytes were read as ("jpeg", "png", …); empty without a picture.
    QByteArray format() const { return m_format; }

    QAction *copyAction() const { return m_copy; }
    QAction *saveAction() const { return m_save; }

    void copyToClipboard();
    // Asks for a file (app::chooseSaveFile) and writes the original bytes to it.
    void saveToFile();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateActions();

    QByteArray m_bytes;
    QByteArray m_format;
    QImage m_image;
    QPixmap m_scaled; // the image fitted to the current size, made on demand
    QAction *m_copy;
    QAction *m_save;
};

} // namespace browser
