#pragma once

#include "db/Query.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace app {
class TabControl;
}
namespace db {
class Connection;
}

namespace browser {

class CardListModel;
class CardPicture;
struct CardRecord;
class LookupBox;

// The employee card: the boxes of one employee's personal data, phones, cards, access levels,
// lock state and picture, with the queries that fill them. It only reads.
class EmployeeCard : public QObject
{
    Q_OBJECT
public:
    // The picture goes into the content area of `photoTabs` ("Фото", "Паспорт"); choosing a tab
    // shows that image type. The data panel is left for the caller to place.
    EmployeeCard(db::Connection &connection, app::TabControl *photoTabs, QObject *parent = nullptr);
    ~EmployeeCard() override;

    // The boxes with their captions and the lock label, top to bottom.
    QWidget *dataPanel() const { return m_panel; }

    // The button whose caption follows the lock state; the card does not own it.
    void setLockButton(QPushButton *button);
    void ButEmpIsLockedCaption(bool aLocked);

    // Shows the employee of `record`. Returns false and does nothing when it is the employee
    // already shown. A failing statement raises db::DbError; what was filled before it stays,
    // and the card keeps the new employee's id.
    bool fill(const CardRecord &record);
    // Empties the card: id, queries, boxes, lock label. Never fails.
    void reset();

    const QString &Emp_ID() const { return m_empId; }

    // Text boxes.
    QLineEdit *cxTextEmpGroup = nullptr;
    QLineEdit *cxTextTabNum = nullptr;
    QLineEdit *cxTextFam = nullptr;
    QLineEdit *cxTextNam = nullptr;
    QLineEdit *cxTextPar = nullptr;
    QLineEdit *cxTextPosition = nullptr;
    QLineEdit *cxTextAddress = nullptr;
    QLineEdit *cxTextDateOfBirdth = nullptr;
    QLineEdit *cxTextVozrast = nullptr;
    // Read-only drop-down boxes and their lists.
    LookupBox *cxExtLookBoxTlfs = nullptr;
    LookupBox *cxExtLookBoxCards = nullptr;
    LookupBox *cxExtLookBoxAcsAccess = nullptr;
    CardListModel *DataTlfs = nullptr;
    CardListModel *DataAcsKeys = nullptr;
    CardListModel *DataAcsAccess = nullptr;
    QLabel *cxLabIsLocked = nullptr;
    CardPicture *cxDBImage1 = nullptr;

    db::Query FDQAcsKeys;
    db::Query FDQTlfs;
    db::Query FDQAcsAccess;
    db::Query FDQPhoto;

public Q_SLOTS:
    // The picture tab changed: shows the new image type of the employee on the card.
    // Errors are shown as uncaught errors.
    void cxTabControlFotosChange(int index);
    // The access drop-down closed: the box shows every level again. Errors are ignored.
    void cxExtLookBoxAcsAccessPropertiesCloseUp();

Q_SIGNALS:
    // The card takes over another employee (before its boxes fill), or empties (an empty id).
    // The event list closes its query and takes the id here.
    void employeeChanged(const QString &empId);

private:
    QWidget *createPanel();
    void closeQueries();
    void clearTextBoxes();
    void showLocked(bool locked);
    void openAcsKeys();
    void openTlfs();
    void openAcsAccess(const CardRecord &record);
    void openPhoto(int imageType);

    QString m_empId;
    app::TabControl *m_photoTabs;
    QPointer<QWidget> m_panel;
    QPointer<QPushButton> m_lockButton;
};

} // namespace browser
