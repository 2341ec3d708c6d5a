// ctest-label: gui
// The search dialog's own behaviour: defaults, Clear, the switches, the lookup lists and the
// department chooser, on a fixture database.
#include "app/DateBox.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "search/DepartmentChooser.h"
#include "search/DepartmentList.h"
#include "search/PopupComboBox.h"
#include "search/SearchTarget.h"
#include "search/USearch.h"
#include "support/AcsFixture.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Only the connection is used by the dialog itself.
class ConnectionOnly : public search::SearchTarget
{
public:
    // Hands the dialog this object's own connection, so the lookup lists and the department
    // chooser open and query whichever fixture file the test set on it; every other override does
    // nothing or reports zero rows.
    db::Connection &connection() override { return m_connection; }
    void Sbros() override {}
    void setEventColumnsShown(bool) override {}
    void setEventDates(const QDate &, const QDate &) override {}
    void loadRecords(db::Query &) override {}
    int recordCount() const override { return 0; }
    int displayedRowCount() const override { return 0; }
    void focusRow(int) override {}
    void OpenTabRecord(int) override {}

private:
    // Owned by the target, so it lives exactly as long as m_target; cleanup deletes the dialog
    // first because the dialog was built on a reference to the target.
    db::Connection m_connection;
};

// Collects every item text in index order, so a combo box's list can be compared whole, apart from
// whatever its edit text shows.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// Each slot runs on a freshly built, shown dialog: init creates it and cleanup destroys it, so no
// state set in one test reaches the next.
class TestSearchDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void everyBoxIsNamedForAssistiveTechnology();
    void boxesStayInsideTheirGroups();
    void switchesEnableTheirBoxes();
    void clearEmptiesTextsAndKeepsValues();
    void lookupsAreReadOnFirstDropDown();
    void chooserConnectsFirstWhenDisconnected();
    void chooserFilterAndOk();
    void chooserOkWithNothingChecked();
    void chooserCheckMarksClearedAtEveryOpening();
    void flagokChecksSelectedRows();
    void likeFilterPattern_data();
    void likeFilterPattern();
    void escapeHides();

private:
    // The chooser is a child of the dialog, so it is rebuilt and destroyed with the dialog at
    // every test.
    search::DepartmentChooser *chooser() const { return m_dialog->PanelGridPodrazd; }
    QStringList displayedDepartments() const;
    int listRow(const QString &name) const;
    void openChooser();

    // Created once in initTestCase and kept for the whole run; it holds the fixture folder, the
    // collected messages and the clock that init sets.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
    QString m_otherFile;
    std::unique_ptr<ConnectionOnly> m_target;
    // A guarded pointer, so it reads as null if the dialog is destroyed elsewhere, and cleanup's
    // delete then does nothing.
    QPointer<TFSearch> m_dialog;
};

void TestSearchDialog::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // The main fixture, built from search.sql; the lookup lists and the department names expected
    // below come from it.
    m_file = createAcsFixture(m_env->folder() + QStringLiteral("/search.sqlite"), {QStringLiteral("search.sql")});
    // A second fixture holding one employee and nothing else, so lookupsAreReadOnFirstDropDown can
    // tell a fresh read apart from the old list.
    m_otherFile = createAcsFixture(m_env->folder() + QStringLiteral("/other.sqlite"),
                                   {QStringLiteral("INSERT INTO Employee (_id, LastName, IsRemoved) VALUES "
                                                   "('{00000000-0000-0000-0000-000000000001}', 'Яковлев', 0);")});
}

void TestSearchDialog::init()
{
    m_env->messages.clear();
    // Fixes the current moment, so the event date boxes default to 24 August 2024, as defaults
    // expects.
    m_env->setNow(QDateTime(QDate(2024, 8, 24), QTime(9, 30)));
    m_target = std::make_unique<ConnectionOnly>();
    // Only the connection string is set; the connection stays closed, and the tests that need it
    // open call open themselves, while chooserConnectsFirstWhenDisconnected relies on it being
    // closed.
    m_target->connection().setConnectionString(testConnectionString(m_file));
    // The global FSearch is pointed at the same dialog; escapeHides checks it after the dialog
    // hides.
    FSearch = m_dialog = new TFSearch(*m_target);
    m_dialog->show();
}

void TestSearchDialog::cleanup()
{
    // The dialog goes before the target, since it holds a reference to the target and its
    // connection.
    delete m_dialog.data();
    m_target.reset();
}

QStringList TestSearchDialog::displayedDepartments() const
{
    // Reads the view's model, which is the filtered one, so only the rows the filter lets through
    // are returned, in their shown order.
    const QAbstractItemModel *model = chooser()->cxGrid1->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, search::DepartmentList::ColName).data().toString();
    return names;
}

// Searches the unfiltered list, so the row it returns stays valid while the filter hides rows; a
// name that is not there gives -1.
int TestSearchDialog::listRow(const QString &name) const
{
    const search::DepartmentList *list = chooser()->cxGrid1TablPodrazdelenia;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->name(row) == name)
            return row;
    }
    return -1;
}

void TestSearchDialog::openChooser()
{
    // A real click on the popup button, the same path a user takes to open the chooser.
    QTest::mouseClick(m_dialog->cxPopupPodrazd, Qt::LeftButton);
    QVERIFY(chooser()->isVisible());
}

void TestSearchDialog::defaults()
{
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Параметры поиска"));
    // A minimum size equal to the maximum means the dialog cannot be resized.
    QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
    for (const QLineEdit *box : {m_dialog->cxTextPodr, m_dialog->cxTextNam, m_dialog->cxTextPar,
                                 m_dialog->cxTextTabNumber})
        QVERIFY(box->text().isEmpty());
    QVERIFY(m_dialog->cxLookBoxFAM->currentText().isEmpty());
    QVERIFY(m_dialog->cxLookBoxDolgnost->currentText().isEmpty());
    for (const QCheckBox *box : {m_dialog->cxCheckMaska, m_dialog->cxCheckIsRemoved, m_dialog->cxCheckVozrast,
                                 m_dialog->cxCheckEvents})
        QVERIFY(!box->isChecked());
    QCOMPARE(m_dialog->SpinVozrastS->value(), 10);
    QCOMPARE(m_dialog->SpinVozrastPo->value(), 60);
    QCOMPARE(m_dialog->SpinVozrastS->minimum(), 10);
    QCOMPARE(m_dialog->SpinVozrastPo->maximum(), 120);
    QVERIFY(!m_dialog->SpinVozrastS->isEnabled());
    QVERIFY(!m_dialog->SpinVozrastPo->isEnabled());
    // "Все" is shown, no item is chosen, and no gender criterion follows.
    QCOMPARE(m_dialog->cxBoxPaul->currentIndex(), -1);
    QCOMPARE(m_dialog->cxBoxPaul->placeholderText(), QStringLiteral("Все"));
    QCOMPARE(items(m_dialog->cxBoxPaul), (QStringList{"ВСЕ", "Мужской", "Женский"}));
    QVERIFY(m_dialog->cxBoxPaul->isEnabled());
    QCOMPARE(m_dialog->cxDateS->date(), QDate(2024, 8, 24));
    QCOMPARE(m_dialog->cxDatePo->date(), QDate(2024, 8, 24));
    QCOMPARE(m_dialog->cxTimeS->text(), QStringLiteral("00:00:00"));
    QCOMPARE(m_dialog->cxTimePO->text(), QStringLiteral("23:59:59"));
    for (const QWidget *box : {static_cast<QWidget *>(m_dialog->cxDateS), static_cast<QWidget *>(m_dialog->cxTimeS),
                               static_cast<QWidget *>(m_dialog->cxDatePo), static_cast<QWidget *>(m_dialog->cxTimePO)})
        QVERIFY(!box->isEnabled());
    QCOMPARE(m_dialog->cxButFiltr1->text(), QStringLiteral("Поиск"));
    // Designed for Tahoma at 8 points; a wider font stretches the widths so that no text is cut off.
    QCOMPARE(m_dialog->cxButFiltr1->height(), 35);
    QVERIFY(m_dialog->cxButFiltr1->width() >= 136);
    QCOMPARE(m_dialog->cxButClear->height(), 35);
    // Every label, check box and date or time edit must be at least as wide as its size hint; the
    // failure message joins the widget's object name and its text.
    const auto texts = m_dialog->findChildren<QWidget *>();
    for (const QWidget *w : texts) {
        if (qobject_cast<const QLabel *>(w) || qobject_cast<const QCheckBox *>(w)
            || qobject_cast<const QDateTimeEdit *>(w))
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName() + w->property("text").toString()));
    }
    QCOMPARE(m_dialog->cxButClear->toolTip(), QStringLiteral("Очистить поля от записей"));
    QVERIFY(m_dialog->cxCheckMaska->toolTip().startsWith(QStringLiteral("Поиск по частичному совпадению")));
    QCOMPARE(m_dialog->cxCheckIsRemoved->toolTip(), QStringLiteral("Поиск в удаленных записях"));
    // The lookup queries are attached but not read until a list opens.
    QVERIFY(m_dialog->FDQFam && !m_dialog->FDQFam->isActive());
    QVERIFY(m_dialog->FDQDolgnost && !m_dialog->FDQDolgnost->isActive());
    QVERIFY(!m_target->connection().isOpen());
    // Finding the members by object name confirms that each widget carries its member's name as
    // its object name.
    QCOMPARE(m_dialog->findChild<QLineEdit *>(QStringLiteral("cxTextPodr")), m_dialog->cxTextPodr);
    QCOMPARE(m_dialog->findChild<QWidget *>(QStringLiteral("PanelGridPodrazd")), chooser());
}

void TestSearchDialog::everyBoxIsNamedForAssistiveTechnology()
{
    // Maps each widget that a label names as its buddy to that label's text, which is the caption
    // screen readers announce for the widget.
    QHash<const QWidget *, QString> captions;
    for (const QLabel *label : m_dialog->findChildren<QLabel *>()) {
        if (label->buddy())
            captions.insert(label->buddy(), label->text());
    }
    QCOMPARE(captions.value(m_dialog->cxTextPodr), QStringLiteral("Подразделенмие"));
    QCOMPARE(captions.value(m_dialog->cxLookBoxFAM), QStringLiteral("Фамилия"));
    QCOMPARE(captions.value(m_dialog->cxTextTabNumber), QStringLiteral("Таб. номер"));
    QCOMPARE(captions.value(m_dialog->SpinVozrastPo), QStringLiteral("до"));
    QCOMPARE(captions.value(m_dialog->cxDatePo), QStringLiteral("по"));
    QList<QWidget *> boxes;
    // Gathers every input-like widget: line edits, combo boxes, spin and date boxes, tool buttons
    // and table views.
    for (QWidget *w : m_dialog->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QToolButton *>(w) || qobject_cast<QTableView *>(w))
            boxes << w;
    }
    for (QWidget *box : boxes) {
        // Line edits inside combo and spin boxes belong to their box.
        if (qobject_cast<QLineEdit *>(box) && box->parentWidget()
            && (qobject_cast<QComboBox *>(box->parentWidget()) || qobject_cast<QAbstractSpinBox *>(box->parentWidget())))
            continue;
        if (qobject_cast<QToolButton *>(box) && qobject_cast<QLineEdit *>(box->parentWidget()))
            continue; // the filter box's glyph button, reached through the box
        // Each remaining widget needs a label buddy or an accessible name of its own; the failure
        // message is its object name.
        QVERIFY2(captions.contains(box) || !box->accessibleName().isEmpty(), qPrintable(box->objectName()));
    }
}

void TestSearchDialog::boxesStayInsideTheirGroups()
{
    for (const QGroupBox *group : m_dialog->findChildren<QGroupBox *>()) {
        QVERIFY(m_dialog->rect().contains(group->geometry()));
        // Direct children only, because the geometry of a grandchild is relative to its own
        // parent, not to the group.
        const QList<QWidget *> children = group->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (const QWidget *child : children) {
            QVERIFY2(group->rect().contains(child->geometry()), qPrintable(child->objectName()));
            if (const auto *label = qobject_cast<const QLabel *>(child))
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
    }
    // The search button's bottom-right pixel, mapped into dialog coordinates, must fall inside the
    // dialog.
    QVERIFY(m_dialog->rect().contains(m_dialog->cxButFiltr1->mapTo(m_dialog, QPoint(135, 34))));
}

void TestSearchDialog::switchesEnableTheirBoxes()
{
    m_dialog->SpinVozrastS->setValue(25);
    // Clicks five pixels from the left edge at mid-height, where the check indicator is drawn, so
    // the box toggles as it would for a user.
    QTest::mouseClick(m_dialog->cxCheckVozrast, Qt::LeftButton, {}, QPoint(5, m_dialog->cxCheckVozrast->height() / 2));
    QVERIFY(m_dialog->cxCheckVozrast->isChecked());
    QVERIFY(m_dialog->SpinVozrastS->isEnabled() && m_dialog->SpinVozrastPo->isEnabled());
    // Unchecking disables both spin boxes but keeps the value 25 that was set while they were
    // disabled.
    m_dialog->cxCheckVozrast->setChecked(false);
    QVERIFY(!m_dialog->SpinVozrastS->isEnabled() && !m_dialog->SpinVozrastPo->isEnabled());
    QCOMPARE(m_dialog->SpinVozrastS->value(), 25);

    m_dialog->cxCheckEvents->setChecked(true);
    for (const QWidget *box : {static_cast<QWidget *>(m_dialog->cxDateS), static_cast<QWidget *>(m_dialog->cxTimeS),
                               static_cast<QWidget *>(m_dialog->cxDatePo), static_cast<QWidget *>(m_dialog->cxTimePO)})
        QVERIFY(box->isEnabled());
    // criteria() reports the events switch as on while the box is checked.
    QVERIFY(m_dialog->criteria().events);
    m_dialog->cxCheckEvents->setChecked(false);
    QVERIFY(!m_dialog->cxDateS->isEnabled() && !m_dialog->cxTimePO->isEnabled());
}

void TestSearchDialog::clearEmptiesTextsAndKeepsValues()
{
    // typeText, from the test support code, types one letter into each text box.
    for (QLineEdit *box : {m_dialog->cxTextPodr, m_dialog->cxTextNam, m_dialog->cxTextPar, m_dialog->cxTextTabNumber})
        typeText(box, QStringLiteral("х"));
    m_dialog->cxLookBoxFAM->setEditText(QStringLiteral("Иванов"));
    m_dialog->cxLookBoxDolgnost->setEditText(QStringLiteral("Инженер"));
    for (QCheckBox *box : {m_dialog->cxCheckMaska, m_dialog->cxCheckIsRemoved, m_dialog->cxCheckVozrast,
                           m_dialog->cxCheckEvents})
        box->setChecked(true);
    m_dialog->cxBoxPaul->setCurrentIndex(2);
    m_dialog->SpinVozrastPo->setValue(70);
    m_dialog->cxDateS->setDate(QDate(2024, 3, 1));
    m_dialog->cxTimePO->setTime(QTime(12, 0, 0));

    QTest::mouseClick(m_dialog->cxButClear, Qt::LeftButton);

    const search::SearchCriteria c = m_dialog->criteria();
    // Clear empties every text and switches every check box off, so no text criterion and no
    // switch is left on.
    QVERIFY(c.lastName.isEmpty() && c.firstName.isEmpty() && c.secondName.isEmpty() && c.department.isEmpty()
            && c.position.isEmpty() && c.tableNumber.isEmpty());
    QVERIFY(!c.substring && !c.removed && !c.ageOn && !c.events);
    // The gender box ends on item 0, "ВСЕ", and not on the -1 placeholder it starts with.
    QCOMPARE(c.genderIndex, 0);
    QCOMPARE(m_dialog->cxBoxPaul->currentText(), QStringLiteral("ВСЕ"));
    // Numbers, dates and times survive Clear: ageTo stays 70, eventFrom stays 1 March and
    // eventToTime stays 12:00:00; ageFrom is 10 only because it was never changed.
    QCOMPARE(c.ageFrom, 10);
    QCOMPARE(c.ageTo, 70);
    QCOMPARE(c.eventFrom, QDate(2024, 3, 1));
    QCOMPARE(c.eventToTime, QStringLiteral("12:00:00"));
    // The age and date boxes are disabled again, because Clear switched their check boxes off.
    QVERIFY(!m_dialog->SpinVozrastPo->isEnabled());
    QVERIFY(!m_dialog->cxDateS->isEnabled());
}

void TestSearchDialog::lookupsAreReadOnFirstDropDown()
{
    // The edit text is set before the first drop-down, to show that reading the list does not
    // replace what was typed.
    m_dialog->cxLookBoxFAM->setEditText(QStringLiteral("Ив"));
    m_dialog->cxLookBoxFAM->showPopup();
    m_dialog->cxLookBoxFAM->hidePopup();
    // Opening the popup ran the surname query; the expected names are in alphabetical order.
    QVERIFY(m_dialog->FDQFam->isActive());
    QCOMPARE(items(m_dialog->cxLookBoxFAM),
             (QStringList{"Бобров", "Волков", "Гусев", "Зайцев", "Иванов", "Кузьмина", "Лисин", "Орлов", "Петров",
                          "Сивцев"}));
    QCOMPARE(m_dialog->cxLookBoxFAM->currentText(), QStringLiteral("Ив"));
    // The position query stays inactive until its own list is dropped down.
    QVERIFY(!m_dialog->FDQDolgnost->isActive());
    m_dialog->cxLookBoxDolgnost->showPopup();
    m_dialog->cxLookBoxDolgnost->hidePopup();
    QCOMPARE(items(m_dialog->cxLookBoxDolgnost), (QStringList{"Бухгалтер", "Инженер"}));
    QVERIFY(m_dialog->cxLookBoxDolgnost->currentText().isEmpty());

    // An open list is not read again; once the connection closed it is, at the next drop-down.
    m_target->connection().close();
    m_target->connection().setConnectionString(testConnectionString(m_otherFile));
    QVERIFY(!m_dialog->FDQFam->isActive());
    m_target->connection().open();
    // Because the query is no longer active, this drop-down reads the list again, now from the
    // second file with its single surname.
    m_dialog->cxLookBoxFAM->showPopup();
    m_dialog->cxLookBoxFAM->hidePopup();
    QCOMPARE(items(m_dialog->cxLookBoxFAM), QStringList{"Яковлев"});
    // No message was raised while the lists were read.
    QVERIFY(m_env->messages.isEmpty());
}

void TestSearchDialog::chooserConnectsFirstWhenDisconnected()
{
    // Both testers check model invariants throughout the test, one on the department list and one
    // on the filtered model the view shows.
    QAbstractItemModelTester listTester(chooser()->cxGrid1TablPodrazdelenia);
    QAbstractItemModelTester filterTester(chooser()->cxGrid1->model());
    QVERIFY(!m_target->connection().isOpen());
    // With the connection closed, the first opening only connects: the connection ends open while
    // the view still shows no rows.
    openChooser();
    QVERIFY(m_target->connection().isOpen());
    QCOMPARE(chooser()->cxGrid1->model()->rowCount(), 0);
    chooser()->hide();

    // The second opening fills the list with all nine departments from the main fixture.
    openChooser();
    QCOMPARE(displayedDepartments(),
             (QStringList{"Бухгалтерия", "Водоканал", "Склад %", "Склад 5", "Цех 1", "Цех [1]", "Цех [1]0", "Цех-2",
                          "Цех_2"}));
    // No department is checked right after an opening.
    for (int row = 0; row < chooser()->cxGrid1TablPodrazdelenia->rowCount(); ++row)
        QVERIFY(!chooser()->cxGrid1TablPodrazdelenia->isChecked(row));
    // The chooser hangs below its button.
    QCOMPARE(chooser()->geometry().top(), m_dialog->cxPopupPodrazd->mapToGlobal(QPoint(0, 0)).y()
                                              + m_dialog->cxPopupPodrazd->height());
    QCOMPARE(chooser()->size(), QSize(331, 350));
}

void TestSearchDialog::chooserFilterAndOk()
{
    m_target->connection().open();
    openChooser();
    // The filter ignores case, so "вод" keeps "Водоканал".
    typeText(chooser()->cxButShearch, QStringLiteral("вод"));
    QCOMPARE(displayedDepartments(), QStringList{"Водоканал"});
    // Check it by clicking its check cell.
    QTableView *view = chooser()->cxGrid1;
    // Asks the style where the check indicator of row 0's check cell is drawn, so the click lands
    // on the box itself.
    QStyleOptionViewItem cell;
    cell.initFrom(view->viewport());
    cell.rect = view->visualRect(view->model()->index(0, search::DepartmentList::ColCheck));
    cell.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect check = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, check.center());
    // listRow looks the name up in the unfiltered list, whose row numbers differ from the filtered
    // row 0 that was clicked.
    QVERIFY(chooser()->cxGrid1TablPodrazdelenia->isChecked(listRow(QStringLiteral("Водоканал"))));

    // Empty the filter with its glyph button, check a department listed earlier, then OK.
    chooser()->cxButShearchClear->trigger();
    QVERIFY(chooser()->cxButShearch->text().isEmpty());
    QCOMPARE(displayedDepartments().size(), 9);
    chooser()->cxGrid1TablPodrazdelenia->setChecked(listRow(QStringLiteral("Бухгалтерия")), true);
    QTest::mouseClick(chooser()->cxButOk, Qt::LeftButton);
    // OK writes the checked names in list order, each closed by '|'; "Бухгалтерия" comes first
    // although "Водоканал" was checked first.
    QCOMPARE(m_dialog->cxTextPodr->text(), QStringLiteral("|Бухгалтерия|Водоканал|"));
    QVERIFY(!chooser()->isVisible());

    // A name hidden by the filter still counts once checked.
    openChooser();
    // Opening again cleared the earlier checks, so only this name is checked when OK is pressed,
    // even though the filter then hides it.
    chooser()->cxGrid1TablPodrazdelenia->setChecked(listRow(QStringLiteral("Цех [1]")), true);
    typeText(chooser()->cxButShearch, QStringLiteral("склад"));
    QCOMPARE(displayedDepartments(), (QStringList{"Склад %", "Склад 5"}));
    QTest::mouseClick(chooser()->cxButOk, Qt::LeftButton);
    QCOMPARE(m_dialog->cxTextPodr->text(), QStringLiteral("|Цех [1]|"));
}

void TestSearchDialog::chooserOkWithNothingChecked()
{
    m_target->connection().open();
    m_dialog->cxTextPodr->setText(QStringLiteral("Водоканал"));
    openChooser();
    QTest::mouseClick(chooser()->cxButOk, Qt::LeftButton);
    // OK with nothing checked replaces the old text with a lone "|".
    QCOMPARE(m_dialog->cxTextPodr->text(), QStringLiteral("|"));
}

void TestSearchDialog::chooserCheckMarksClearedAtEveryOpening()
{
    m_target->connection().open();
    openChooser();
    // Row 0 is checked and the filter narrowed; reopening must undo both.
    chooser()->cxGrid1TablPodrazdelenia->setChecked(0, true);
    typeText(chooser()->cxButShearch, QStringLiteral("цех"));
    chooser()->hide();
    openChooser();
    QVERIFY(!chooser()->cxGrid1TablPodrazdelenia->isChecked(0));
    QVERIFY(chooser()->cxButShearch->text().isEmpty());
    // All nine rows are shown again, because the filter text was emptied at the opening.
    QCOMPARE(displayedDepartments().size(), 9);
}

void TestSearchDialog::flagokChecksSelectedRows()
{
    m_target->connection().open();
    openChooser();
    QTableView *view = chooser()->cxGrid1;
    // Centre of a row's name cell in the filtered model, which here is unfiltered, so its rows
    // match the list's rows.
    const auto rowCenter = [view](int row) {
        return view->visualRect(view->model()->index(row, search::DepartmentList::ColName)).center();
    };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCenter(1));
    // Clicking row 1 and then shift-clicking row 3 selects rows 1 to 3, which makes three selected
    // rows.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCenter(3));
    QCOMPARE(view->selectionModel()->selectedRows().size(), 3);

    // A right click on a cell opens the menu.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, rowCenter(2), view->viewport()->mapToGlobal(rowCenter(2)));
    QApplication::sendEvent(view->viewport(), &menuEvent);
    QVERIFY(chooser()->PopupMenuGrid->isVisible());
    chooser()->PopupMenuGrid->hide();

    const auto checkedRows = [this] {
        QList<int> rows;
        for (int row = 0; row < chooser()->cxGrid1TablPodrazdelenia->rowCount(); ++row) {
            if (chooser()->cxGrid1TablPodrazdelenia->isChecked(row))
                rows << row;
        }
        return rows;
    };
    // NFlagok is a checkable action: triggering it turns it on and checks every selected row, here
    // 1, 2 and 3.
    chooser()->NFlagok->trigger();
    QVERIFY(chooser()->NFlagok->isChecked());
    QCOMPARE(checkedRows(), (QList<int>{1, 2, 3}));
    // Triggering it again turns it off and unchecks those rows, leaving no row checked.
    chooser()->NFlagok->trigger();
    QVERIFY(!chooser()->NFlagok->isChecked());
    QCOMPARE(checkedRows(), QList<int>());
}

void TestSearchDialog::likeFilterPattern_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    // In the database's order.
    const QStringList names{"Бухгалтерия", "Водоканал", "Склад %", "Склад 5", "Цех 1",
                            "Цех [1]",     "Цех [1]0",  "Цех-2",   "Цех_2"};
    QTest::newRow("nothing typed") << QString() << names;
    // Matching is by substring and ignores case in Cyrillic: "ЦЕХ [" keeps both names that contain
    // "Цех [".
    QTest::newRow("part, other case") << QStringLiteral("ЦЕХ [") << QStringList{"Цех [1]", "Цех [1]0"};
    // "_" matches any one character, so both "Цех-2" and "Цех_2" pass.
    QTest::newRow("_ is any one character") << QStringLiteral("х_2") << QStringList{"Цех-2", "Цех_2"};
    // "%" matches any run of characters: "С%5" needs an "С" with a "5" somewhere after it, which
    // only "Склад 5" has; "Склад %" has no 5.
    QTest::newRow("% is any run") << QStringLiteral("С%5") << QStringList{"Склад 5"};
    // Brackets and the dot are taken as plain characters, and no name contains "[1]." literally,
    // so nothing is shown.
    QTest::newRow("regular expression characters are plain") << QStringLiteral("[1].") << QStringList();
}

void TestSearchDialog::likeFilterPattern()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    m_target->connection().open();
    openChooser();
    // For the empty row nothing is typed, and the filter leaves all names in place.
    typeText(chooser()->cxButShearch, typed);
    QCOMPARE(displayedDepartments(), shown);
}

void TestSearchDialog::escapeHides()
{
    m_dialog->cxTextNam->setFocus();
    typeText(m_dialog->cxTextNam, QStringLiteral("Иван"));
    // Escape in a text box hides the whole dialog.
    QTest::keyClick(m_dialog->cxTextNam, Qt::Key_Escape);
    QVERIFY(m_dialog->isHidden());
    QVERIFY(FSearch); // hidden, not destroyed, criteria kept
    // The text typed before Escape is still there, so the criteria survive hiding.
    QCOMPARE(m_dialog->cxTextNam->text(), QStringLiteral("Иван"));
}

// Builds the application object and runs the private slots in declaration order, calling init
// before each test and cleanup after it.
QTEST_MAIN(TestSearchDialog)
#include "tst_searchdialog.moc"
