/*
 * Asks for the login and password of the server and database named in the settings file, then
 * opens the program's shared connection with them. The constructor builds the widgets and calls
 * FormCreate, which fills the login from the settings and the password from the credential store,
 * or else from a scrambled value left in the settings file. Connecting (the button or Enter in the
 * password field) rebuilds the connection string, opens the connection, saves the login, keeps or
 * drops the remembered password and closes the dialog. Any error shows a message and leaves the
 * dialog open; closing clears FConnectBD and deletes the widget.
 */
#include "db/UConnectBD.h"

#include "app/AccessibleDialog.h"
#include "app/Messages.h"
#include "app/Settings.h"
#include "app/WaitText.h"
#include "app/WindowPlacement.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/CredentialStore.h"
#include "db/DbError.h"
#include "db/XorCipher.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QPainterPath>

// The open dialog, if any: the QPointer turns null when the widget is deleted, and closeEvent
// clears it sooner.
QPointer<TFConnectBD> FConnectBD;

namespace {
const QString kConnect = QStringLiteral("Connect");
const QString kTitle = QStringLiteral("Соединение с сервером");

// Reads one key of the Connect section, an empty text when the key is absent.
QString setting(const char *key)
{
    return app::Ini_ReadString(kConnect, QLatin1String(key), QString());
}

// A remembered password belongs to one server, database and login together, so it never fills the
// dialog for another combination.
db::CredentialKey credentialKey(const QString &login)
{
    return {setting("Server"), setting("DataBase"), login};
}

// A database drum with a lock: the picture on the dialog's left.
QPixmap serverPicture(int size, qreal ratio)
{
    // Sized in device pixels with the ratio set, so the picture stays sharp and still lays out at
    // size logical pixels: 72 at ratio 2 is 144 by 144 pixels.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size * 0.62;
    const qreal x = size * 0.08;
    const qreal disc = size * 0.16;
    QLinearGradient body(x, 0, x + w, 0);
    body.setColorAt(0, QColor(0x2F, 0x6D, 0xB5));
    body.setColorAt(0.5, QColor(0x6F, 0xA8, 0xE8));
    body.setColorAt(1, QColor(0x25, 0x58, 0x96));
    painter.setPen(QPen(QColor(0x1B, 0x45, 0x78), 1.2));
    // Drawn from the bottom level up so each upper drum covers the top of the one below; level 2
    // starts at 0.12 + 2 × 0.22 = 0.56 of the size.
    for (int level = 2; level >= 0; --level) {
        const qreal top = size * 0.12 + level * size * 0.22;
        // Left side down, lower half of the bottom ellipse, right side up, back half of the top
        // ellipse: one closed outline, with the lid painted over it afterwards.
        QPainterPath drum;
        drum.moveTo(x, top + disc / 2);
        drum.lineTo(x, top + size * 0.22 + disc / 2);
        drum.arcTo(QRectF(x, top + size * 0.22, w, disc), 180, 180);
        drum.lineTo(x + w, top + disc / 2);
        drum.arcTo(QRectF(x, top, w, disc), 0, -180);
        painter.setBrush(body);
        painter.drawPath(drum);
        painter.setBrush(QColor(0x9C, 0xC6, 0xF2));
        painter.drawEllipse(QRectF(x, top, w, disc));
    }
    // The lock: the connection is read only and guarded by a password.
    const QRectF lock(size * 0.56, size * 0.58, size * 0.34, size * 0.28);
    painter.setPen(QPen(QColor(0x7A, 0x5A, 0x10), size * 0.05));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, so 180 * 16 is the half circle of the shackle above
    // the lock's body.
    painter.drawArc(QRectF(lock.left() + lock.width() * 0.2, lock.top() - lock.height() * 0.55, lock.width() * 0.6,
                           lock.height() * 0.9),
                    0, 180 * 16);
    painter.setPen(QPen(QColor(0x7A, 0x5A, 0x10), 1.2));
    painter.setBrush(QColor(0xF2, 0xC1, 0x4E));
    painter.drawRoundedRect(lock, 3, 3);
    return pixmap;
}

// The key that scrambled passwords stored by earlier versions.
QByteArray hashKey()
{
    // Used only to unscramble the Password value of the settings file; the Hash key overrides the
    // built-in default.
    return db::toSingleByte(app::Ini_ReadString(kConnect, QStringLiteral("Hash"), QString::fromLatin1(db::kDefaultHash)));
}
} // namespace

TFConnectBD::TFConnectBD(db::Connection &connection, QWidget *parent)
    : QWidget(parent, app::kFixedDialogFlags)
    , m_connection(connection)
{
    setObjectName(QStringLiteral("FConnectBD"));
    setWindowTitle(kTitle);
    app::announceAsDialog(this);
    // Closing deletes the dialog, and closing it as the last window does not end the program.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(serverPicture(72, devicePixelRatioF()));
    Image1->setAlignment(Qt::AlignCenter);

    cxTextUser = new QLineEdit(this);
    cxTextUser->setObjectName(QStringLiteral("cxTextUser"));
    cxMaskPassword = new QLineEdit(this);
    cxMaskPassword->setObjectName(QStringLiteral("cxMaskPassword"));
    cxMaskPassword->setEchoMode(QLineEdit::Password);
    cxCheckBox1 = new QCheckBox(QStringLiteral("Запомнить пароль"), this);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    cxButOpen = new QPushButton(QStringLiteral("Соединить"), this);
    cxButOpen->setObjectName(QStringLiteral("cxButOpen"));
    // With autoDefault, Enter on a focused button presses it.
    cxButOpen->setAutoDefault(true);
    cxButClose = new QPushButton(QStringLiteral("Отмена"), this);
    cxButClose->setObjectName(QStringLiteral("cxButClose"));
    cxButClose->setAutoDefault(true);

    auto *fields = new QGridLayout;
    auto *userLabel = new QLabel(QStringLiteral("Логин"), this);
    userLabel->setBuddy(cxTextUser);
    fields->addWidget(userLabel, 0, 0);
    fields->addWidget(cxTextUser, 0, 1);
    auto *passwordLabel = new QLabel(QStringLiteral("Пароль"), this);
    passwordLabel->setBuddy(cxMaskPassword);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(cxMaskPassword, 1, 1);
    fields->addWidget(cxCheckBox1, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cxButOpen);
    buttons->addWidget(cxButClose);
    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Image1);
    layout->addLayout(right, 1);

    connect(cxButOpen, &QPushButton::clicked, this, &TFConnectBD::cxButOpenClick);
    connect(cxButClose, &QPushButton::clicked, this, &TFConnectBD::cxButCloseClick);
    connect(cxMaskPassword, &QLineEdit::returnPressed, this, &TFConnectBD::cxMaskPasswordKeyPress);

    // At least 386 by 138, larger when the content needs more room, for example with larger fonts.
    setFixedSize(qMax(386, sizeHint().width()), qMax(138, sizeHint().height()));
    // Last, because it writes into the widgets created above.
    FormCreate();
}

void TFConnectBD::FormCreate()
{
    const QString login = app::Ini_ReadString(kConnect, QStringLiteral("User"), QStringLiteral("sa"));
    cxTextUser->setText(login);

    db::CredentialStore &store = db::CredentialStore::instance();
    // A non-empty reason means the store cannot be used: the check box is disabled and the store
    // is not read.
    const QString unavailable = store.unavailableReason();
    if (!unavailable.isEmpty()) {
        cxCheckBox1->setEnabled(false);
        cxCheckBox1->setToolTip(unavailable);
    } else {
        const db::CredentialStore::ReadResult stored = store.read(credentialKey(login));
        // Only a found entry fills the field; a missing entry or a failed read leaves it empty.
        if (stored.status == db::CredentialStore::Status::Found)
            cxMaskPassword->setText(stored.password);
    }
    // Reached also when the store is unavailable, so the scrambled value still fills the field
    // then.
    if (cxMaskPassword->text().isEmpty()) {
        // A password scrambled into the settings file by an earlier version; it moves to the
        // credential store at the next successful connect.
        const QString legacy = setting("Password");
        if (!legacy.isEmpty())
            cxMaskPassword->setText(db::fromSingleByte(db::XorDecode(legacy.toLatin1(), hashKey())));
    }
    // Checked only when the store can be used and a password was found, so connecting again keeps
    // it, or moves a scrambled one into the store.
    cxCheckBox1->setChecked(cxCheckBox1->isEnabled() && !cxMaskPassword->text().isEmpty());
}

void TFConnectBD::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centred on the first show only; later shows keep the place the operator moved it to.
    if (!m_centred) {
        m_centred = true;
        app::centreOnParent(this);
    }
    FormShow();
}

void TFConnectBD::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The dialog is gone for the program from now on, even before its deletion runs.
    if (FConnectBD == this)
        FConnectBD = nullptr;
}

void TFConnectBD::keyPressEvent(QKeyEvent *event)
{
    // Escape is "Отмена", as in any dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cxButCloseClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFConnectBD::FormShow()
{
    // Focus on "Соединить" means Enter connects at once.
    cxButOpen->setFocus();
}

void TFConnectBD::cxButOpenClick()
{
    try {
        // Closed before the connection string changes, so a failed open leaves no connection on
        // the old settings.
        m_connection.close();
        db::ConnectionParams params;
        params.server = setting("Server");
        params.database = setting("DataBase");
        params.userName = cxTextUser->text();
        params.password = cxMaskPassword->text();
        // The same key and default that the settings dialog reads and writes.
        params.driverId = app::Ini_ReadString(kConnect, QStringLiteral("Driver"), QStringLiteral("MSSQL"));
        m_connection.setConnectionString(db::buildConnectionString(params));
        // A failed open has already passed the connection's error event; nothing is saved and the
        // dialog stays open with what the operator typed.
        m_connection.open();

        // Reached only after open returned, so a failed login is never saved.
        app::Ini_WriteString(kConnect, QStringLiteral("User"), cxTextUser->text());
        // Built from the values just used to connect, the same fields credentialKey reads for the
        // typed login.
        rememberPassword({params.server, params.database, params.userName});
    } catch (const db::DbError &e) {
        app::Messages::databaseError(e.message(), this);
        return;
    } catch (const std::exception &e) {
        app::Messages::standardError(velmora::messageOf(e), this);
        return;
    }
    // Closing runs closeEvent, which clears FConnectBD, then deletion follows.
    close();
}

void TFConnectBD::rememberPassword(const db::CredentialKey &key)
{
    db::CredentialStore &store = db::CredentialStore::instance();
    const QString password = cxMaskPassword->text();
    // With the store unavailable it is neither written nor cleared, but the settings password
    // below is still emptied.
    if (cxCheckBox1->isEnabled()) {
        // The connection is open either way; a store that fails only costs the remembered password.
        if (cxCheckBox1->isChecked() && !password.isEmpty()) {
            const QString failure = store.write(key, password);
            if (!failure.isEmpty())
                app::Messages::warning(kTitle, QStringLiteral("Пароль не сохранён: %1").arg(failure), this);
        } else {
            // An unchecked box or an empty password removes any password remembered for this
            // server, database and login.
            const QString failure = store.remove(key);
            if (!failure.isEmpty())
                app::Messages::warning(kTitle, QStringLiteral("Сохранённый пароль не удалён: %1").arg(failure), this);
        }
    }
    // The settings file never keeps the password, not even scrambled.
    app::Ini_WriteString(kConnect, QStringLiteral("Password"), QString());
}

void TFConnectBD::cxMaskPasswordKeyPress()
{
    // Enter in the password field does exactly what the button does.
    cxButOpenClick();
}

void TFConnectBD::cxButCloseClick()
{
    // Goes through closeEvent like every other way of closing.
    close();
}
