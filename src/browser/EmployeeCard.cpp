/*
 * Drives the employee card: a panel of text boxes and three lookup lists built by createPanel, a
 * picture widget placed in the photo tabs, and four queries on one connection. fill takes a
 * CardRecord and does nothing if it holds the id already shown. Otherwise it closes everything in
 * a fixed order, refills the boxes, then loads cards, phones, access levels and the photo in turn.
 * The lists are copied into CardListModels. The photo query is read and finished at once, and tab
 * changes reload the photo, using the tab index as the image type.
 */
#include "browser/EmployeeCard.h"

#include "app/Named.h"
#include "app/TabControl.h"
#include "app/VelmoraApplication.h"
#include "browser/CardListModel.h"
#include "browser/CardPicture.h"
#include "browser/CardRecord.h"
#include "browser/CardStatements.h"
#include "browser/LookupBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace browser {

namespace {

const QString kCaptionDescription = QStringLiteral("Описание");
const QString kCaptionCardType = QStringLiteral("Тип карты");
const QString kUnlocked = QStringLiteral("Разблокирован");
const QString kLocked = QStringLiteral("ЗАБЛОКИРОВАН");

using app::named;

// Room for `chars` digits plus the box's frame.
int charsWide(const QWidget *widget, int chars)
{
    // Measures chars zeros in the box's font and adds 14 pixels for the frame; the age box, for
    // example, gets room for four digits.
    return widget->fontMetrics().horizontalAdvance(QString(chars, u'0')) + 14;
}

QString wholeNumber(const QVariant &value)
{
    if (value.isNull())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Truncates toward zero, so an age of 41.9 shows "41"; text that is not a number is shown as
    // it is.
    return ok ? QString::number(qint64(number)) : value.toString();
}

// The first row's cell of a list, or an empty text.
QString firstOf(const CardListModel &model, const QString &field)
{
    // An empty list, or an unknown field through value's range check, gives an empty text.
    return model.rowCount() > 0 ? model.value(0, model.columnOf(field)).toString() : QString();
}

} // namespace

EmployeeCard::EmployeeCard(db::Connection &connection, app::TabControl *photoTabs, QObject *parent)
    : QObject(parent)
    , FDQAcsKeys(connection)
    , FDQTlfs(connection)
    , FDQAcsAccess(connection)
    , FDQPhoto(connection)
    , m_photoTabs(photoTabs)
{
    // The access query gets no statement here, because openAcsAccess picks one for each employee.
    const CardStatements &statements = cardStatements();
    FDQAcsKeys.setSql(statements.acsKeys);
    FDQTlfs.setSql(statements.tlfs);
    FDQPhoto.setSql(statements.photo);

    // Each column is a field, a caption and a kind, which defaults to Text; the list order is the
    // grid's column order.
    DataTlfs = named(new CardListModel({{QStringLiteral("Tlf"), QStringLiteral("Телефонный номер")},
                                        {QStringLiteral("Description"), kCaptionDescription}},
                                       this),
                     "DataTlfs");
    DataAcsKeys =
        named(new CardListModel({{QStringLiteral("CardName"), kCaptionCardType},
                                 {QStringLiteral("KeysType"), QStringLiteral("Статус")},
                                 {QStringLiteral("Cardperiod"), QStringLiteral("Период действия")},
                                 {QStringLiteral("KeyNumber"), QStringLiteral("Код DEC"), CardListColumn::Integer},
                                 {QStringLiteral("AssignmentModificationDateTime"), QStringLiteral("Время изменения"),
                                  CardListColumn::DateTime}},
                                this),
              "DataAcsKeys");
    DataAcsAccess =
        named(new CardListModel({{QStringLiteral("NAME"), QStringLiteral("Имя")},
                                 {QStringLiteral("ENDDATE"), QStringLiteral("Срок действия"), CardListColumn::DateTime},
                                 {QStringLiteral("DESCRIPTION"), kCaptionDescription}},
                                this),
              "DataAcsAccess");

    // createPanel must run first, because the connect below uses cxExtLookBoxAcsAccess, which
    // exists only after it.
    m_panel = createPanel();

    cxDBImage1 = named(new CardPicture, "cxDBImage1");
    // Without photo tabs, the picture has no parent and the destructor deletes it.
    if (m_photoTabs) {
        m_photoTabs->contentLayout()->addWidget(cxDBImage1);
        connect(m_photoTabs->tabBar(), &QTabBar::currentChanged, this, &EmployeeCard::cxTabControlFotosChange);
    }
    connect(cxExtLookBoxAcsAccess, &LookupBox::closedUp, this, &EmployeeCard::cxExtLookBoxAcsAccessPropertiesCloseUp);
    // Sets the initial lock label text. No lock button is set yet, so the button caption is
    // skipped.
    showLocked(false);
}

EmployeeCard::~EmployeeCard()
{
    // Widgets nobody placed are still the card's.
    if (m_panel && !m_panel->parent())
        delete m_panel;
    if (cxDBImage1 && !m_photoTabs)
        delete cxDBImage1;
}

QWidget *EmployeeCard::createPanel()
{
    auto *panel = named(new QWidget, "PanelDataEmpFields");
    // Rows keep their height in a taller pane; the room left over stays below them.
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // Captions sit in column 0 at their natural width; column 1 takes all the extra width.
    grid->setColumnStretch(1, 1);

    const auto textBox = [panel](const char *name) { return named(new QLineEdit(panel), name); };
    const auto caption = [panel](const QString &text, QWidget *box) {
        auto *label = new QLabel(text, panel);
        // The buddy lets the caption's mnemonic move focus to its box.
        label->setBuddy(box);
        return label;
    };
    int row = 0;
    // A row: the first caption in the caption column, then the boxes and any second caption.
    const auto addRow = [&](const QString &text, QWidget *box, const QString &secondText = {},
                            QWidget *second = nullptr, int secondStretch = 0) {
        grid->addWidget(caption(text, box), row, 0);
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(box, 1);
        if (second) {
            line->addWidget(caption(secondText, second));
            line->addWidget(second, secondStretch);
        }
        grid->addLayout(line, row, 1);
        ++row;
    };

    cxTextEmpGroup = textBox("cxTextEmpGroup");
    cxTextTabNum = textBox("cxTextTabNum");
    cxTextFam = textBox("cxTextFam");
    cxTextNam = textBox("cxTextNam");
    cxTextPar = textBox("cxTextPar");
    cxTextPosition = textBox("cxTextPosition");
    cxTextAddress = textBox("cxTextAddress");
    cxTextDateOfBirdth = textBox("cxTextDateOfBirdth");
    cxTextVozrast = textBox("cxTextVozrast");
    for (QLineEdit *box : {cxTextEmpGroup, cxTextFam, cxTextNam, cxTextPar, cxTextPosition, cxTextAddress})
        box->setMinimumWidth(charsWide(box, 8));
    cxTextTabNum->setMinimumWidth(charsWide(cxTextTabNum, 6));
    cxTextTabNum->setMaximumWidth(charsWide(cxTextTabNum, 10));
    cxTextDateOfBirdth->setMinimumWidth(charsWide(cxTextDateOfBirdth, 10));
    cxTextVozrast->setFixedWidth(charsWide(cxTextVozrast, 4));

    cxExtLookBoxTlfs = named(new LookupBox(panel), "cxExtLookBoxTlfs");
    cxExtLookBoxTlfs->setListModel(DataTlfs);
    cxExtLookBoxTlfs->grid()->setObjectName(QStringLiteral("cxGridRepositTabTlfs"));
    cxExtLookBoxCards = named(new LookupBox(panel), "cxExtLookBoxCards");
    cxExtLookBoxCards->setListModel(DataAcsKeys);
    cxExtLookBoxCards->grid()->setObjectName(QStringLiteral("cxGridRepositDBTabAcsKeys"));
    cxExtLookBoxAcsAccess = named(new LookupBox(panel), "cxExtLookBoxAcsAccess");
    cxExtLookBoxAcsAccess->setListModel(DataAcsAccess);
    cxExtLookBoxAcsAccess->grid()->setObjectName(QStringLiteral("cxGridRepositTabAcsAccess"));

    cxLabIsLocked = named(new QLabel(panel), "cxLabIsLocked");
    cxLabIsLocked->setAlignment(Qt::AlignCenter);
    QFont bold = cxLabIsLocked->font();
    bold.setBold(true);
    cxLabIsLocked->setFont(bold);

    addRow(QStringLiteral("Подразделение"), cxTextEmpGroup, QStringLiteral("Таб. №"), cxTextTabNum, 1);
    addRow(QStringLiteral("Фамилия"), cxTextFam);
    addRow(QStringLiteral("Имя"), cxTextNam, QStringLiteral("Отчество"), cxTextPar, 1);
    addRow(QStringLiteral("Должность"), cxTextPosition);
    addRow(QStringLiteral("Адрес"), cxTextAddress);
    addRow(QStringLiteral("Дата рождения"), cxTextDateOfBirdth, QStringLiteral("Возраст"), cxTextVozrast);
    addRow(QStringLiteral("Телефоны"), cxExtLookBoxTlfs);
    addRow(kCaptionCardType, cxExtLookBoxCards);
    // The lock label spans both columns, between the cards row and the access row.
    grid->addWidget(cxLabIsLocked, row++, 0, 1, 2);
    addRow(QStringLiteral("Доступ"), cxExtLookBoxAcsAccess);
    return panel;
}

void EmployeeCard::setLockButton(QPushButton *button)
{
    m_lockButton = button;
}

void EmployeeCard::ButEmpIsLockedCaption(bool aLocked)
{
    // Does nothing until setLockButton has been called.
    if (m_lockButton)
        m_lockButton->setText(aLocked ? QStringLiteral("Разблокировать") : QStringLiteral("Заблокировать"));
}

void EmployeeCard::showLocked(bool locked)
{
    cxLabIsLocked->setText(locked ? kLocked : kUnlocked);
    // Only the text colour is set; an empty palette gives back the theme's window-text colour.
    QPalette palette;
    if (locked)
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    cxLabIsLocked->setPalette(palette);
    ButEmpIsLockedCaption(locked);
}

void EmployeeCard::closeQueries()
{
    // In fill, m_empId already holds the new id, so employeeChanged carries the employee being
    // loaded. reset clears the id first, so there the signal carries an empty id.
    FDQAcsKeys.close();
    FDQPhoto.close();
    cxDBImage1->clear();
    DataAcsKeys->clear();
    cxExtLookBoxCards->setText({});
    // The event list's query closes in this place of the order.
    Q_EMIT employeeChanged(m_empId);
    FDQAcsAccess.close();
    DataAcsAccess->clear();
    cxExtLookBoxAcsAccess->setText({});
    FDQTlfs.close();
    DataTlfs->clear();
    cxExtLookBoxTlfs->setText({});
}

void EmployeeCard::clearTextBoxes()
{
    for (QLineEdit *box : {cxTextEmpGroup, cxTextTabNum, cxTextFam, cxTextNam, cxTextPar, cxTextPosition, cxTextAddress,
                           cxTextDateOfBirdth, cxTextVozrast})
        box->clear();
}

bool EmployeeCard::fill(const CardRecord &record)
{
    // Returns false with nothing reloaded when the same employee is shown again. reset clears
    // m_empId, so a later fill reloads even the same employee.
    if (record.id == m_empId)
        return false;
    m_empId = record.id;
    closeQueries();
    clearTextBoxes();
    showLocked(false);

    cxTextEmpGroup->setText(record.empGroup);
    cxTextTabNum->setText(record.tabNumber);
    cxTextFam->setText(record.lastName);
    cxTextNam->setText(record.firstName);
    cxTextPar->setText(record.secondName);
    cxTextPosition->setText(record.position);
    cxTextAddress->setText(record.address);
    cxTextDateOfBirdth->setText(record.dateOfBirth);
    cxTextVozrast->setText(wholeNumber(record.vozrast));
    // A text longer than its box shows its beginning, as people read it.
    for (QLineEdit *box : {cxTextEmpGroup, cxTextTabNum, cxTextFam, cxTextNam, cxTextPar, cxTextPosition, cxTextAddress,
                           cxTextDateOfBirdth, cxTextVozrast})
        box->setCursorPosition(0);
    showLocked(record.isLocked);

    // Cards, phones, access levels, then the photo. Each open reads its query into memory before
    // the next starts.
    openAcsKeys();
    openTlfs();
    openAcsAccess(record);
    // Without photo tabs, image type 0 is loaded.
    openPhoto(m_photoTabs ? m_photoTabs->currentIndex() : 0);
    return true;
}

void EmployeeCard::reset()
{
    m_empId.clear();
    closeQueries();
    clearTextBoxes();
    showLocked(false);
}

void EmployeeCard::openAcsKeys()
{
    FDQAcsKeys.setParam(QStringLiteral("_id"), m_empId);
    FDQAcsKeys.open();
    DataAcsKeys->load(FDQAcsKeys);
    cxExtLookBoxCards->setText(firstOf(*DataAcsKeys, QStringLiteral("CardName")));
}

void EmployeeCard::openTlfs()
{
    FDQTlfs.setParam(QStringLiteral("_id"), m_empId);
    FDQTlfs.open();
    DataTlfs->load(FDQTlfs);
    cxExtLookBoxTlfs->setText(firstOf(*DataTlfs, QStringLiteral("Tlf")));
}

void EmployeeCard::openAcsAccess(const CardRecord &record)
{
    const CardStatements &statements = cardStatements();
    // The access statement and its parameters are cleared first. Any early return below therefore
    // leaves the query inactive, which the close-up handler checks with isActive.
    FDQAcsAccess.setSql({});
    FDQAcsAccess.clearParams();
    // A null flag, or a department that inherits from no parent, names no levels: the card
    // shows none rather than stopping half filled.
    if (record.accLevInherit.isNull())
        return;
    // If the employee does not inherit, his own levels are loaded by id. If he inherits but his
    // department does not, the department's levels are used. If both inherit, the parent
    // department's levels are used. A null at any step loads nothing.
    if (record.accLevInherit.toBool()) {
        QString group;
        if (record.groupAccLevInherit.isNull())
            return;
        if (record.groupAccLevInherit.toBool()) {
            if (record.parentId.isNull())
                return;
            group = record.parentId.toString();
        } else {
            group = record.empGroupId;
        }
        if (group.isEmpty())
            return;
        FDQAcsAccess.setSql(statements.groupAccess);
        FDQAcsAccess.setParam(QStringLiteral("EmployeeGroupID"), group);
    } else {
        FDQAcsAccess.setSql(statements.employeeAccess);
        FDQAcsAccess.setParam(QStringLiteral("EmployeeID"), m_empId);
    }
    FDQAcsAccess.open();
    DataAcsAccess->load(FDQAcsAccess);
    // The lookup text lists every level name, each followed by ", ".
    cxExtLookBoxAcsAccess->setText(joinedNames(*DataAcsAccess, QStringLiteral("NAME")));
}

void EmployeeCard::openPhoto(int imageType)
{
    // The previous photo is closed and cleared before the new one is read, so a missing picture
    // leaves the frame empty rather than showing the old employee.
    FDQPhoto.close();
    cxDBImage1->clear();
    FDQPhoto.setParam(QStringLiteral("_id"), m_empId);
    FDQPhoto.setParam(QStringLiteral("ImageType"), qint32(imageType));
    FDQPhoto.open();
    // Only the first row is read; an employee with no picture of this type leaves the frame empty.
    if (FDQPhoto.next())
        cxDBImage1->setBytes(FDQPhoto.bytes(QStringLiteral("Photo")));
    // One row at most: the answer is let go at once, so the connection is free for the event list.
    FDQPhoto.finishReading();
}

void EmployeeCard::cxTabControlFotosChange(int index)
{
    // Nothing is loaded when no employee is shown or the tab bar has no current tab (-1).
    if (m_empId.isEmpty() || index < 0)
        return;
    // Runs from the tab bar's signal: the error is shown here instead of crossing the event loop.
    try {
        openPhoto(index);
    } catch (const std::exception &e) {
        VelmoraApplication::showUncaught(e);
    }
}

void EmployeeCard::cxExtLookBoxAcsAccessPropertiesCloseUp()
{
    // When the list closes up, its text is rebuilt from the loaded rows if the access query is
    // active. Any exception is caught and dropped, so closing the list raises nothing.
    try {
        if (FDQAcsAccess.isActive())
            cxExtLookBoxAcsAccess->setText(joinedNames(*DataAcsAccess, QStringLiteral("NAME")));
    } catch (...) {
    }
}

} // namespace browser
