#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// The settings dialog: database type, server and database, the idle time-out and the theme.
// It reads the settings file when created and writes every value back whenever it closes.
class TFSetting : public QWidget
{
    Q_OBJECT
public:
    explicit TFSetting(QWidget *parent = nullptr);

    QGroupBox *cxGroupBox2 = nullptr;
    QComboBox *cxBoxDriver = nullptr;
    QLineEdit *cxTextServer = nullptr;
    QToolButton *cxButServerFile = nullptr;
    QLineEdit *cxTextDataBase = nullptr;
    QGroupBox *cxGroupBox1 = nullptr;
    QSpinBox *cxSpinEdit1 = nullptr;
    QComboBox *cxBoxTema = nullptr;
    QPushButton *cxButton1 = nullptr;

    // The stored names of the two database types.
    static const QString kDriverMssql;
    static const QString kDriverSqlite;
    // The server box's default: the local instance named KOVANTIS.
    static const QString kDefaultServer;

public Q_SLOTS:
    void cxBoxTemaPropertiesEditValueChanged();
    void cxButton1Click();
    void cxBoxDriverChanged();
    void cxButServerFileClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormCloseQuery();
    void fillThemes();
    QLabel *m_serverLabel = nullptr;
    bool m_centred = false;
};

extern QPointer<TFSetting> FSetting;
