#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace gallery {

// One tile of the gallery: an employee's photo fitted in proportion, centred; read-only. Its
// record is the employee's result-table record index; a click reports it once the tile is complete.
class PhotoTile : public QWidget
{
    Q_OBJECT
public:
    explicit PhotoTile(QWidget *parent = nullptr);

    // Decodes the bytes in any format Qt reads. Empty bytes leave the tile empty; bytes no reader
    // understands raise velmora::Error and leave it blank.
    void setPicture(const QByteArray &bytes);
    bool hasPicture() const { return !m_image.isNull(); }
    QImage image() const { return m_image; }

    // Completes the tile: its record, the caption an empty tile shows, and the click.
    void setRecord(int record, const QString &emptyCaption);
    int record() const { return m_record; }
    QString emptyCaption() const { return m_caption; }

Q_SIGNALS:
    void clicked(int record);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    QPixmap m_scaled; // the image fitted to the current size, made on demand
    QString m_caption;
    int m_record = -1;
};

} // namespace gallery
