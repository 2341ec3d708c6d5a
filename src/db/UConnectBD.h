#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Connection;
struct CredentialKey;
} // namespace db

// The connection dialog: login and password for the server named in the settings file.
// "Соединить" opens the program's connection; the dialog destroys itself when closed.
class TFConnectBD : public QWidget
{
    Q_OBJECT
public:
    TFConnectBD(db::Connection &connection, QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLineEdit *cxTextUser = nullptr;
    QLineEdit *cxMaskPassword = nullptr;
    QCheckBox *cxCheckBox1 = nullptr;
    QPushButton *cxButOpen = nullptr;
    QPushButton *cxButClose = nullptr;

public Q_SLOTS:
    void cxButOpenClick();
    void cxMaskPasswordKeyPress();
    void cxButCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void rememberPassword(const db::CredentialKey &key);

    db::Connection &m_connection;
    bool m_centred = false;
};

extern QPointer<TFConnectBD> FConnectBD;
