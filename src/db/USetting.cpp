/*
 * Edits the connection settings (database type, server or file, database name), the idle timeout
 * in minutes and the theme. FormCreate loads the settings file into the widgets before the signals
 * are connected, so it brings the driver-dependent widgets into line by calling cxBoxDriverChanged
 * itself. A theme picked in the list is applied at once; every other value is written only when
 * the dialog closes. Every way of closing passes through closeEvent, which writes all values with
 * FormCloseQuery and keeps the dialog open with an error message if that throws.
 */
#include "db/USetting.h"

#include "app/AccessibleDialog.h"
#include "app/Error.h"
#include "app/Messages.h"
#include "app/Paths.h"
#include "app/Settings.h"
#include "app/Themes.h"
#include "app/WaitText.h"
#include "app/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

// The open dialog, if any; closeEvent clears it when a close is accepted and the QPointer turns
// null on deletion.
QPointer<TFSetting> FSetting;

// The driver ids stored under Connect/Driver; the combo box shows other texts and carries these as
// item data.
const QString TFSetting::kDriverMssql = QStringLiteral("MSSQL");
const QString TFSetting::kDriverSqlite = QStringLiteral("SQLite");
const QString TFSetting::kDefaultServer = QStringLiteral("localhost\\KOVANTIS");

namespace {
const QString kConnect = QStringLiteral("Connect");
const QString kServerLabel = QStringLiteral("Имя сервера");
const QString kFileLabel = QStringLiteral("Файл базы данных");
} // namespace

TFSetting::TFSetting(QWidget *parent)
    : QWidget(parent, app::kFixedDialogFlags)
{
    setObjectName(QStringLiteral("FSetting"));
    setWindowTitle(QStringLiteral("Настройки"));
    app::announceAsDialog(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);

    cxGroupBox2 = new QGroupBox(QStringLiteral("Сервер"), this);
    cxGroupBox2->setObjectName(QStringLiteral("cxGroupBox2"));
    auto *server = new QFormLayout(cxGroupBox2);
    cxBoxDriver = new QComboBox(cxGroupBox2);
    cxBoxDriver->setObjectName(QStringLiteral("cxBoxDriver"));
    // Index 0 is SQL Server and index 1 SQLite; FormCreate picks the index by this order.
    cxBoxDriver->addItem(QStringLiteral("SQL Server"), kDriverMssql);
    cxBoxDriver->addItem(QStringLiteral("SQLite (файл)"), kDriverSqlite);
    server->addRow(QStringLiteral("Тип базы данных"), cxBoxDriver);
    cxTextServer = new QLineEdit(cxGroupBox2);
    cxTextServer->setObjectName(QStringLiteral("cxTextServer"));
    cxButServerFile = new QToolButton(cxGroupBox2);
    cxButServerFile->setObjectName(QStringLiteral("cxButServerFile"));
    cxButServerFile->setText(QStringLiteral("..."));
    cxButServerFile->setToolTip(QStringLiteral("Выбрать файл базы данных"));
    auto *serverRow = new QHBoxLayout;
    serverRow->setSpacing(2);
    serverRow->addWidget(cxTextServer, 1);
    serverRow->addWidget(cxButServerFile);
    // A member so that cxBoxDriverChanged can switch its text between server name and file.
    m_serverLabel = new QLabel(kServerLabel, cxGroupBox2);
    m_serverLabel->setBuddy(cxTextServer);
    server->addRow(m_serverLabel, serverRow);
    cxTextDataBase = new QLineEdit(cxGroupBox2);
    cxTextDataBase->setObjectName(QStringLiteral("cxTextDataBase"));
    server->addRow(QStringLiteral("База данных"), cxTextDataBase);

    cxGroupBox1 = new QGroupBox(QStringLiteral("Прочее"), this);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    auto *other = new QVBoxLayout(cxGroupBox1);
    auto *timeout = new QHBoxLayout;
    auto *timeoutLabel = new QLabel(QStringLiteral("Закрывать соединение через"), cxGroupBox1);
    timeout->addWidget(timeoutLabel);
    cxSpinEdit1 = new QSpinBox(cxGroupBox1);
    timeoutLabel->setBuddy(cxSpinEdit1);
    cxSpinEdit1->setObjectName(QStringLiteral("cxSpinEdit1"));
    // Minutes, at least 1; a stored value below 1 appears as 1 and is saved so at close.
    cxSpinEdit1->setRange(1, std::numeric_limits<int>::max());
    cxSpinEdit1->setMinimumWidth(70);
    timeout->addWidget(cxSpinEdit1);
    timeout->addWidget(new QLabel(QStringLiteral("мин."), cxGroupBox1));
    timeout->addStretch(1);
    other->addLayout(timeout);
    auto *themeLabel = new QLabel(QStringLiteral("Тема оформления"), cxGroupBox1);
    other->addWidget(themeLabel);
    cxBoxTema = new QComboBox(cxGroupBox1);
    cxBoxTema->setObjectName(QStringLiteral("cxBoxTema"));
    themeLabel->setBuddy(cxBoxTema);
    other->addWidget(cxBoxTema);

    cxButton1 = new QPushButton(QStringLiteral("ОК"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setAutoDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxGroupBox2);
    layout->addWidget(cxGroupBox1);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cxButton1);
    layout->addLayout(buttons);

    // Before the connects: loading the values fires none of the handlers below.
    FormCreate();

    connect(cxBoxTema, &QComboBox::currentTextChanged, this, &TFSetting::cxBoxTemaPropertiesEditValueChanged);
    connect(cxBoxDriver, &QComboBox::currentIndexChanged, this, &TFSetting::cxBoxDriverChanged);
    connect(cxButton1, &QPushButton::clicked, this, &TFSetting::cxButton1Click);
    connect(cxButServerFile, &QToolButton::clicked, this, &TFSetting::cxButServerFileClick);

    setFixedSize(qMax(326, sizeHint().width()), qMax(289, sizeHint().height()));
}

void TFSetting::FormCreate()
{
    cxSpinEdit1->setValue(app::Ini_ReadInteger(QStringLiteral("Set"), QStringLiteral("TimeClose"), 5));
    const QString driver = app::Ini_ReadString(kConnect, QStringLiteral("Driver"), kDriverMssql);
    // Compared without case, so "sqlite" picks index 1; any other value, empty included, picks SQL
    // Server.
    cxBoxDriver->setCurrentIndex(driver.compare(kDriverSqlite, Qt::CaseInsensitive) == 0 ? 1 : 0);
    // Called by hand since the signal is not connected yet.
    cxBoxDriverChanged();
    cxTextServer->setText(app::Ini_ReadString(kConnect, QStringLiteral("Server"), kDefaultServer));
    cxTextDataBase->setText(app::Ini_ReadString(kConnect, QStringLiteral("DataBase"), QStringLiteral("KovantisDB")));
    fillThemes();
}

void TFSetting::fillThemes()
{
    // Errors here are ignored: the dialog opens with whatever the list holds.
    app::catchError([this] {
        cxBoxTema->clear();
        cxBoxTema->addItems(app::Themes::names());
        const QString theme =
            app::Ini_ReadString(QStringLiteral("Skin"), QStringLiteral("SkinName"), app::Themes::kDefaultTheme);
        const int index = cxBoxTema->findText(theme);
        // The saved theme when it is listed, else the default; when neither is listed the index is
        // -1 and nothing is selected.
        cxBoxTema->setCurrentIndex(index >= 0 ? index : cxBoxTema->findText(app::Themes::kDefaultTheme));
        // Applies the current theme at once, so the program matches the dialog from its first
        // show.
        app::Themes::apply(cxBoxTema->currentText());
    });
}

void TFSetting::cxBoxTemaPropertiesEditValueChanged()
{
    app::Themes::apply(cxBoxTema->currentText());
}

void TFSetting::cxBoxDriverChanged()
{
    // Decided by the item data, not the shown text.
    const bool sqlite = cxBoxDriver->currentData().toString() == kDriverSqlite;
    // The database name is unused for a file: it is disabled, but its text is kept and still saved
    // on close.
    cxTextDataBase->setEnabled(!sqlite);
    cxButServerFile->setVisible(sqlite);
    m_serverLabel->setText(sqlite ? kFileLabel : kServerLabel);
}

void TFSetting::cxButServerFileClick()
{
    const QDir data(app::Paths::dataFolder());
    // Starts at the current entry resolved against the data folder; an absolute entry stays as it
    // is.
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Файл базы данных"),
                                                        data.absoluteFilePath(cxTextServer->text()),
                                                        QStringLiteral("База данных SQLite (*.sqlite *.db);;Все файлы (*)"));
    if (chosen.isEmpty())
        return;
    // A file inside the data folder is stored relative to it, so the folder can move as a whole.
    const QString relative = data.relativeFilePath(chosen);
    // A path that leaves the folder starts with "..": with the data folder /data, /other/x.db
    // gives ../other/x.db, so the full native path is stored instead.
    cxTextServer->setText(relative.startsWith(QLatin1String("..")) ? QDir::toNativeSeparators(chosen) : relative);
}

void TFSetting::cxButton1Click()
{
    // Saving happens in closeEvent, not here.
    close();
}

void TFSetting::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centred on the first show only.
    if (!m_centred) {
        m_centred = true;
        app::centreOnParent(this);
    }
}

void TFSetting::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the dialog like every other way of closing it: the values are saved.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFSetting::closeEvent(QCloseEvent *event)
{
    // A null result means FormCloseQuery wrote every value without an exception.
    const QString failure = app::catchError([this] { FormCloseQuery(); });
    if (failure.isNull()) {
        event->accept();
        // Cleared only when the global still points to this dialog.
        if (FSetting == this)
            FSetting = nullptr;
        return;
    }
    // Nothing is lost: the dialog stays open with what the operator set.
    event->ignore();
    app::Messages::standardError(failure, this);
}

void TFSetting::FormCloseQuery()
{
    // The driver id from the item data, so the stored value is always one of the two ids above.
    app::Ini_WriteString(kConnect, QStringLiteral("Driver"), cxBoxDriver->currentData().toString());
    // Either a server name or a file path, relative to the data folder when chosen inside it.
    app::Ini_WriteString(kConnect, QStringLiteral("Server"), cxTextServer->text());
    app::Ini_WriteString(kConnect, QStringLiteral("DataBase"), cxTextDataBase->text());
    app::Ini_WriteInteger(QStringLiteral("Set"), QStringLiteral("TimeClose"), cxSpinEdit1->value());
    // The theme is stored by the name shown in the list, the name fillThemes looks for.
    app::Ini_WriteString(QStringLiteral("Skin"), QStringLiteral("SkinName"), cxBoxTema->currentText());
}
