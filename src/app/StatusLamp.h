#pragma once

#include <QWidget>

namespace app {

// The state indicator of the status bar: a red lamp while the database connection is closed,
// a green one while it is open.
class StatusLamp : public QWidget
{
    Q_OBJECT
public:
    explicit StatusLamp(QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
};

} // namespace app
