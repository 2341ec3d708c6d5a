#pragma once

#include "search/SearchCriteria.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;

namespace app {
class DateBox;
}
namespace db {
class Query;
}

namespace search {
class DepartmentChooser;
class PopupComboBox;
class SearchTarget;
} // namespace search

// The search dialog: the criteria of an employee search and the search itself, which fills the
// result table and the card through the search target. Created once, hidden between uses.
class TFSearch : public QWidget
{
    Q_OBJECT
public:
    TFSearch(search::SearchTarget &target, QWidget *parent = nullptr);
    ~TFSearch() override;

    QWidget *cxBoxParamsSearch = nullptr;

    QGroupBox *cxGroupBox2 = nullptr;
    QLineEdit *cxTextPodr = nullptr;
    QToolButton *cxPopupPodrazd = nullptr;
    search::PopupComboBox *cxLookBoxFAM = nullptr;
    QLineEdit *cxTextNam = nullptr;
    QLineEdit *cxTextPar = nullptr;
    search::PopupComboBox *cxLookBoxDolgnost = nullptr;
    QLineEdit *cxTextTabNumber = nullptr;
    QCheckBox *cxCheckMaska = nullptr;
    QCheckBox *cxCheckIsRemoved = nullptr;

    QGroupBox *cxGroupBoxVozrast = nullptr;
    QCheckBox *cxCheckVozrast = nullptr;
    QSpinBox *SpinVozrastS = nullptr;
    QSpinBox *SpinVozrastPo = nullptr;
    QComboBox *cxBoxPaul = nullptr;

    QGroupBox *cxGroupBoxEvents = nullptr;
    QCheckBox *cxCheckEvents = nullptr;
    app::DateBox *cxDateS = nullptr;
    QTimeEdit *cxTimeS = nullptr;
    app::DateBox *cxDatePo = nullptr;
    QTimeEdit *cxTimePO = nullptr;

    QWidget *Panel2 = nullptr;
    QPushButton *cxButClear = nullptr;
    QPushButton *cxButFiltr1 = nullptr;

    search::DepartmentChooser *PanelGridPodrazd = nullptr;

    // The lookup lists' queries: read on the first drop-down and again only after they were closed.
    std::unique_ptr<db::Query> FDQFam;
    std::unique_ptr<db::Query> FDQDolgnost;

    // The criteria as the dialog's controls hold them.
    search::SearchCriteria criteria() const;
    // The criteria line of the last search.
    QString criteriaLine() const { return m_criteriaLine; }
    // The criteria of the last search, whose rows the result table holds.
    const search::SearchCriteria &lastCriteria() const { return m_lastCriteria; }
    bool isSearching() const { return m_searching; }

    // Runs the search; true when a row was found and displayed, focused and shown on the card.
    bool Run_Filters();
    // The search command: `Sender` (the search button) is disabled while it runs; a successful
    // search hides the dialog. A request arriving during a search is ignored.
    void cxButFiltr1Click(QWidget *Sender);

    void cxButClearClick();
    void cxCheckVozrastPropertiesEditValueChanged();
    void cxCheckEventsPropertiesEditValueChanged();
    void cxLookBoxFAMPropertiesInitPopup();
    void cxLookBoxDolgnostPropertiesInitPopup();
    // Connects when closed, otherwise readies the department list; false when that failed.
    bool cxPopupPodrazdPropertiesInitPopup();
    // Opens the department chooser under its button.
    void cxPopupPodrazdClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void buildNamesGroup();
    void buildAgeGroup();
    void buildEventsGroup();
    void buildButtons();
    void readLookup(db::Query &query, search::PopupComboBox *box, const QString &field);

    search::SearchTarget &m_target;
    QString m_criteriaLine;
    search::SearchCriteria m_lastCriteria;
    bool m_searching = false;
    bool m_centred = false;
};

extern QPointer<TFSearch> FSearch;
