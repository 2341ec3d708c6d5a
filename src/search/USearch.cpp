/*
 * Builds the employee search dialog in code at fixed pixel positions and fills its lookup lists
 * and department chooser from the search target's connection. The constructor lays out three group
 * boxes and a button strip on one panel and stretches them to fit the font. FormCreate then
 * prepares the lookup queries, so they exist only once the controls do. The two check boxes enable
 * their age or event boxes, the drop-downs read their lists lazily through readLookup, and
 * criteria() reads every control back into one SearchCriteria.
 */
#include "search/USearch.h"

#include "app/Clock.h"
#include "app/DateBox.h"
#include "app/Messages.h"
#include "app/VelmoraApplication.h"
#include "app/WaitText.h"
#include "app/WindowPlacement.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "search/DepartmentChooser.h"
#include "search/LookupStatements.h"
#include "search/PopupComboBox.h"
#include "search/SearchTarget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>

// A QPointer, so it reads null once the dialog it points to is destroyed.
QPointer<TFSearch> FSearch;

namespace {

// The dialog's client area: the outer 654 × 294 of the window less a common frame and title bar.
constexpr int kClientWidth = 638;
constexpr int kClientHeight = 256;
// The height of every one-line box; captions beside a box are centred on it.
constexpr int kBoxHeight = 21;
// Height of the captions placed above their boxes.
constexpr int kLabelHeight = 16;

const QString kTimeFormat = QStringLiteral("HH:mm:ss");

template<typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *caption(const QString &text, QWidget *buddy, int left, int top, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->adjustSize();
    // Centres the caption on its box's row: a 13-pixel label beside a 21-pixel box sits at top +
    // 4.
    label->move(left, top + (kBoxHeight - label->height()) / 2);
    return label;
}

app::DateBox *dateBox(const char *name, QWidget *parent)
{
    return named(new app::DateBox(parent), name);
}

QTimeEdit *timeBox(const char *name, const QTime &time, const QString &accessibleName, QWidget *parent)
{
    auto *box = named(new QTimeEdit(parent), name);
    box->setDisplayFormat(kTimeFormat);
    box->setTime(time);
    box->setAccessibleName(accessibleName);
    return box;
}

// The dialog's geometry is designed for Tahoma at 8 points. Where the font is wider, every position
// and width is stretched by the one factor that lets each caption, check box and date or time box
// show its whole text, so nothing is cut off and nothing overlaps.
double stretchToFit(QWidget *panel)
{
    double factor = 1.0;
    const auto widgets = panel->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        const bool sizedByText = qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w)
                                 || qobject_cast<QDateTimeEdit *>(w) || qobject_cast<QSpinBox *>(w);
        // Only widgets whose width depends on their text decide the factor; the width check keeps
        // a zero-width widget from dividing by zero.
        if (sizedByText && w->width() > 0)
            factor = qMax(factor, double(w->sizeHint().width()) / w->width());
    }
    if (factor > 1.0) {
        // findChildren is recursive, so group boxes and their contents are both stretched; each
        // child's x is relative to its parent, which grows by the same factor.
        for (QWidget *w : widgets) {
            const QRect g = w->geometry();
            // Only x and width change; rows keep their heights and vertical places.
            w->setGeometry(qRound(g.x() * factor), g.y(), qRound(g.width() * factor), g.height());
        }
    }
    return factor;
}

} // namespace

TFSearch::TFSearch(search::SearchTarget &target, QWidget *parent)
    : QWidget(parent, app::kFixedDialogFlags)
    , m_target(target)
{
    setObjectName(QStringLiteral("FSearch"));
    setWindowTitle(QStringLiteral("Параметры поиска"));
    // Closing this dialog is not counted when Qt decides whether the last window has closed and
    // the application should quit.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Tahoma, or a face of similar width where it is missing.
    QFont font(QStringLiteral("Tahoma"), 8);
    // Qt takes the first installed family of this list.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("Nimbus Sans")});
    setFont(font);

    cxBoxParamsSearch = named(new QWidget(this), "cxBoxParamsSearch");
    cxBoxParamsSearch->setGeometry(0, 0, kClientWidth, kClientHeight);
    buildNamesGroup();
    buildAgeGroup();
    buildEventsGroup();
    buildButtons();
    // The panel and the dialog widen by the same factor: at 1.2, 638 becomes 766.
    const int width = qRound(kClientWidth * stretchToFit(cxBoxParamsSearch));
    cxBoxParamsSearch->setGeometry(0, 0, width, kClientHeight);
    setFixedSize(width, kClientHeight);

    // A child of the dialog itself, not the panel, and created after stretching, so its geometry
    // is never scaled.
    PanelGridPodrazd = new search::DepartmentChooser(this);
    PanelGridPodrazd->hide();
    // The chosen departments' text lands in the department box, from which criteria() reads it.
    connect(PanelGridPodrazd, &search::DepartmentChooser::accepted, cxTextPodr, &QLineEdit::setText);

    // Must come after the controls are built, since it sets the date boxes and the lookups read
    // into the combo boxes.
    FormCreate();
}

TFSearch::~TFSearch() = default;

void TFSearch::buildNamesGroup()
{
    cxGroupBox2 = named(new QGroupBox(cxBoxParamsSearch), "cxGroupBox2");
    cxGroupBox2->setGeometry(0, 0, kClientWidth, 106);
    QWidget *g = cxGroupBox2;

    cxTextPodr = named(new QLineEdit(g), "cxTextPodr");
    cxTextPodr->setGeometry(11, 31, 90, kBoxHeight);
    cxPopupPodrazd = named(new QToolButton(g), "cxPopupPodrazd");
    cxPopupPodrazd->setArrowType(Qt::DownArrow);
    cxPopupPodrazd->setGeometry(100, 31, 18, kBoxHeight);
    cxPopupPodrazd->setToolTip(QStringLiteral("Выбрать подразделения из списка"));
    cxPopupPodrazd->setAccessibleName(cxPopupPodrazd->toolTip());
    cxLookBoxFAM = named(new search::PopupComboBox(g), "cxLookBoxFAM");
    cxLookBoxFAM->setGeometry(124, 31, 178, kBoxHeight);
    cxTextNam = named(new QLineEdit(g), "cxTextNam");
    cxTextNam->setGeometry(308, 31, 155, kBoxHeight);
    cxTextPar = named(new QLineEdit(g), "cxTextPar");
    cxTextPar->setGeometry(470, 31, 160, kBoxHeight);

    cxLookBoxDolgnost = named(new search::PopupComboBox(g), "cxLookBoxDolgnost");
    cxLookBoxDolgnost->setGeometry(12, 73, 175, kBoxHeight);
    cxTextTabNumber = named(new QLineEdit(g), "cxTextTabNumber");
    cxTextTabNumber->setGeometry(193, 73, 104, kBoxHeight);
    cxCheckMaska = named(new QCheckBox(QStringLiteral("Поиск по совпадению"), g), "cxCheckMaska");
    cxCheckMaska->setGeometry(308, 73, 160, kBoxHeight);
    cxCheckMaska->setToolTip(QStringLiteral("Поиск по частичному совпадению строк с указанными значениями в полях "
                                            "«Фамилия»,  «Имя»,  «Отчество». Недостаток – медленный поиск по "
                                            "событиям."));
    cxCheckIsRemoved = named(new QCheckBox(QStringLiteral("Поиск в удаленных"), g), "cxCheckIsRemoved");
    cxCheckIsRemoved->setGeometry(470, 73, 160, kBoxHeight);
    cxCheckIsRemoved->setToolTip(QStringLiteral("Поиск в удаленных записях"));

    // A caption may reach over its box's neighbour (the chooser's button) up to the next caption.
    const auto above = [g](const QString &text, QWidget *buddy, int top, int nextLeft) {
        auto *label = new QLabel(text, g);
        label->setBuddy(buddy);
        // The caption starts at its box and ends 4 pixels before the next box: for the department
        // box, 124 − 4 − 11 = 109 wide, covering the chooser's button at 100–118.
        label->setGeometry(buddy->x(), top, nextLeft - 4 - buddy->x(), kLabelHeight);
    };
    above(QStringLiteral("Подразделенмие"), cxTextPodr, 13, cxLookBoxFAM->x());
    above(QStringLiteral("Фамилия"), cxLookBoxFAM, 13, cxTextNam->x());
    above(QStringLiteral("Имя"), cxTextNam, 13, cxTextPar->x());
    // The last caption on the row may run to the client area's right edge.
    above(QStringLiteral("Отчество"), cxTextPar, 13, kClientWidth);
    above(QStringLiteral("Должность"), cxLookBoxDolgnost, 56, cxTextTabNumber->x());
    above(QStringLiteral("Таб. номер"), cxTextTabNumber, 56, cxCheckMaska->x());

    connect(cxPopupPodrazd, &QToolButton::clicked, this, &TFSearch::cxPopupPodrazdClick);
    connect(cxLookBoxFAM, &search::PopupComboBox::popupAboutToShow, this, &TFSearch::cxLookBoxFAMPropertiesInitPopup);
    connect(cxLookBoxDolgnost, &search::PopupComboBox::popupAboutToShow, this,
            &TFSearch::cxLookBoxDolgnostPropertiesInitPopup);
}

void TFSearch::buildAgeGroup()
{
    cxGroupBoxVozrast = named(new QGroupBox(cxBoxParamsSearch), "cxGroupBoxVozrast");
    cxGroupBoxVozrast->setGeometry(0, 106, kClientWidth, 42);
    QWidget *g = cxGroupBoxVozrast;
    constexpr int top = 12;

    cxCheckVozrast = named(new QCheckBox(QStringLiteral("Возраст"), g), "cxCheckVozrast");
    cxCheckVozrast->setGeometry(11, top, 66, kBoxHeight);
    const auto age = [g](const char *name, int value, int left) {
        auto *box = named(new QSpinBox(g), name);
        // Ages from 10 to 120; the boxes start at 10 and 60 and stay disabled until the age check
        // box is ticked.
        box->setRange(10, 120);
        box->setValue(value);
        box->setEnabled(false);
        box->setGeometry(left, top, 65, kBoxHeight);
        return box;
    };
    SpinVozrastS = age("SpinVozrastS", 10, 93);
    SpinVozrastPo = age("SpinVozrastPo", 60, 193);
    cxBoxPaul = named(new QComboBox(g), "cxBoxPaul");
    cxBoxPaul->addItems({QStringLiteral("ВСЕ"), QStringLiteral("Мужской"), QStringLiteral("Женский")});
    cxBoxPaul->setPlaceholderText(QStringLiteral("Все"));
    // Index −1 shows the placeholder, so a fresh dialog gives genderIndex −1, while clearing sets
    // index 0.
    cxBoxPaul->setCurrentIndex(-1);
    cxBoxPaul->setGeometry(297, top, 113, kBoxHeight);
    caption(QStringLiteral("с"), SpinVozrastS, 80, top, g);
    caption(QStringLiteral("до"), SpinVozrastPo, 170, top, g);
    caption(QStringLiteral("Пол"), cxBoxPaul, 271, top, g);

    connect(cxCheckVozrast, &QCheckBox::toggled, this, &TFSearch::cxCheckVozrastPropertiesEditValueChanged);
}

void TFSearch::buildEventsGroup()
{
    cxGroupBoxEvents = named(new QGroupBox(cxBoxParamsSearch), "cxGroupBoxEvents");
    cxGroupBoxEvents->setGeometry(0, 148, kClientWidth, 52);
    QWidget *g = cxGroupBoxEvents;
    constexpr int top = 20;

    cxCheckEvents = named(new QCheckBox(QStringLiteral("События"), g), "cxCheckEvents");
    cxCheckEvents->setGeometry(12, top, 72, kBoxHeight);
    cxDateS = dateBox("cxDateS", g);
    cxDateS->setGeometry(94, top, 96, kBoxHeight);
    cxTimeS = timeBox("cxTimeS", QTime(0, 0, 0), QStringLiteral("Время начала периода"), g);
    cxTimeS->setGeometry(191, top, 72, kBoxHeight);
    cxDatePo = dateBox("cxDatePo", g);
    cxDatePo->setGeometry(287, top, 96, kBoxHeight);
    cxTimePO = timeBox("cxTimePO", QTime(23, 59, 59), QStringLiteral("Время окончания периода"), g);
    cxTimePO->setGeometry(383, top, 72, kBoxHeight);
    // The period boxes stay disabled until the events check box is ticked.
    for (QWidget *box : {static_cast<QWidget *>(cxDateS), static_cast<QWidget *>(cxTimeS),
                         static_cast<QWidget *>(cxDatePo), static_cast<QWidget *>(cxTimePO)})
        box->setEnabled(false);
    caption(QStringLiteral("с"), cxDateS, 85, top, g);
    caption(QStringLiteral("по"), cxDatePo, 273, top, g);

    connect(cxCheckEvents, &QCheckBox::toggled, this, &TFSearch::cxCheckEventsPropertiesEditValueChanged);
}

void TFSearch::buildButtons()
{
    Panel2 = named(new QWidget(cxBoxParamsSearch), "Panel2");
    Panel2->setGeometry(0, 200, kClientWidth, kClientHeight - 200);
    // Centres the 35-pixel buttons in the 56-pixel strip: (56 − 35) / 2 = 10.
    const int top = (Panel2->height() - 35) / 2;

    const QString clearHint = QStringLiteral("Очистить поля от записей");
    cxButClear = named(new QPushButton(Panel2), "cxButClear");
    cxButClear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    cxButClear->setGeometry(8, top, 38, 35);
    cxButClear->setToolTip(clearHint);
    cxButClear->setAccessibleName(clearHint);
    cxButFiltr1 = named(new QPushButton(QStringLiteral("Поиск"), Panel2), "cxButFiltr1");
    cxButFiltr1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // Right-aligned with an 8-pixel margin: 638 − 8 − 136 = 494.
    cxButFiltr1->setGeometry(kClientWidth - 8 - 136, top, 136, 35);

    connect(cxButClear, &QPushButton::clicked, this, &TFSearch::cxButClearClick);
    // Passes the button as Sender so that cxButFiltr1Click disables and re-enables it around the
    // search.
    connect(cxButFiltr1, &QPushButton::clicked, this, [this] { cxButFiltr1Click(cxButFiltr1); });
}

void TFSearch::FormCreate()
{
    // catchError runs the block and returns the failure text, empty when it succeeded.
    const QString failure = app::catchError([this] {
        const QDate today = app::Clock::now().date();
        cxDateS->setDate(today);
        cxDatePo->setDate(today);
        db::Connection &connection = m_target.connection();
        // The lookup queries only get their SQL here; they are opened on the first drop-down. If
        // connection() throws, they stay null, which the drop-down handlers check for.
        FDQDolgnost = std::make_unique<db::Query>(connection);
        FDQDolgnost->setSql(search::positionListLines());
        FDQFam = std::make_unique<db::Query>(connection);
        FDQFam->setSql(search::lastNameListLines());
    });
    if (!failure.isEmpty())
        app::Messages::error(QStringLiteral("Открытие формы!"), failure, this);
}

void TFSearch::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centres only on the first showing; later showings keep wherever the operator moved the
    // dialog.
    if (!m_centred) {
        m_centred = true;
        app::centreOnParent(this);
    }
}

void TFSearch::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the dialog as any dialog; it stays, hidden, with its criteria.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

search::SearchCriteria TFSearch::criteria() const
{
    search::SearchCriteria c;
    c.lastName = cxLookBoxFAM->currentText();
    c.firstName = cxTextNam->text();
    c.secondName = cxTextPar->text();
    c.department = cxTextPodr->text();
    c.position = cxLookBoxDolgnost->currentText();
    c.tableNumber = cxTextTabNumber->text();
    c.substring = cxCheckMaska->isChecked();
    c.removed = cxCheckIsRemoved->isChecked();
    c.genderIndex = cxBoxPaul->currentIndex();
    c.ageOn = cxCheckVozrast->isChecked();
    c.ageFrom = SpinVozrastS->value();
    c.ageTo = SpinVozrastPo->value();
    c.events = cxCheckEvents->isChecked();
    c.eventFrom = cxDateS->date();
    // The times travel as their text in the HH:mm:ss display format, the dates as QDate.
    c.eventFromTime = cxTimeS->text();
    c.eventTo = cxDatePo->date();
    c.eventToTime = cxTimePO->text();
    return c;
}

void TFSearch::cxButClearClick()
{
    // Ages, dates and times keep their values; unticking their check boxes only disables them
    // through the toggled handlers, which run when a box was ticked.
    for (QLineEdit *box : {cxTextPodr, cxTextNam, cxTextPar, cxTextTabNumber})
        box->clear();
    for (QComboBox *box : {static_cast<QComboBox *>(cxLookBoxFAM), static_cast<QComboBox *>(cxLookBoxDolgnost)}) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    cxCheckVozrast->setChecked(false);
    cxCheckEvents->setChecked(false);
    // Index 0 is the "ВСЕ" item, not the placeholder shown before the first clear.
    cxBoxPaul->setCurrentIndex(0);
    cxCheckMaska->setChecked(false);
    cxCheckIsRemoved->setChecked(false);
}

void TFSearch::cxCheckVozrastPropertiesEditValueChanged()
{
    const bool on = cxCheckVozrast->isChecked();
    SpinVozrastS->setEnabled(on);
    SpinVozrastPo->setEnabled(on);
}

void TFSearch::cxCheckEventsPropertiesEditValueChanged()
{
    const bool on = cxCheckEvents->isChecked();
    cxDateS->setEnabled(on);
    cxDatePo->setEnabled(on);
    cxTimeS->setEnabled(on);
    cxTimePO->setEnabled(on);
}

void TFSearch::readLookup(db::Query &query, search::PopupComboBox *box, const QString &field)
{
    // An active query means the list was already read, so later drop-downs keep the items they
    // have.
    if (query.isActive())
        return;
    try {
        query.open();
        QStringList items;
        // Every row is collected first and the box gets its items in one call.
        while (query.next())
            items << query.string(field);
        box->setItemsKeepingText(items);
    } catch (const std::exception &e) {
        // Read again at the next drop-down; the box keeps working as a free-text box.
        query.close();
        VelmoraApplication::showUncaught(e);
    }
}

void TFSearch::cxLookBoxFAMPropertiesInitPopup()
{
    // Null when FormCreate failed; the box then keeps only what is typed.
    if (FDQFam)
        readLookup(*FDQFam, cxLookBoxFAM, QStringLiteral("LastName"));
}

void TFSearch::cxLookBoxDolgnostPropertiesInitPopup()
{
    if (FDQDolgnost)
        readLookup(*FDQDolgnost, cxLookBoxDolgnost, QStringLiteral("Name"));
}

bool TFSearch::cxPopupPodrazdPropertiesInitPopup()
{
    try {
        db::Connection &connection = m_target.connection();
        // The chooser cannot be readied without an open connection, so the first click on a closed
        // connection only connects.
        if (!connection.isOpen()) {
            // Connecting is all this opening does; the list is read at the next one.
            connection.open();
            return true;
        }
        // Reached only with an open connection.
        PanelGridPodrazd->prepare(connection);
        return true;
    } catch (const std::exception &e) {
        VelmoraApplication::showUncaught(e);
        return false;
    }
}

void TFSearch::cxPopupPodrazdClick()
{
    // On a failure the message has been shown and the chooser stays closed; otherwise it opens
    // under the button even when this call only connected.
    if (cxPopupPodrazdPropertiesInitPopup())
        PanelGridPodrazd->popupUnder(cxPopupPodrazd);
}
