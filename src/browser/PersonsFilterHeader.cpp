/*
 * A horizontal header that reserves a strip below its sections through a viewport margin and lays
 * one line edit per filtered column into an overlay in that strip. The header's section and
 * geometry signals re-run placeEditors, so each edit follows its section's position and width.
 * setFiltersShown toggles the strip and lays the header out again. Every text change restarts one
 * shared single-shot timer, so filtersEdited fires once typing pauses for 300 ms. A right-click on
 * a section emits valueListRequested instead of showing a menu.
 */
#include "browser/PersonsFilterHeader.h"

#include "app/ViewOverlay.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTimer>

namespace browser {

namespace {

constexpr int kDebounceMs = 300;

} // namespace

PersonsFilterHeader::PersonsFilterHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_row(new app::ViewOverlay(this))
    , m_debounce(new QTimer(this))
{
    m_row->setObjectName(QStringLiteral("filterRow"));
    m_row->hide();
    // All editors share this one timer, so a burst of edits across several columns yields a single
    // filtersEdited.
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, &PersonsFilterHeader::filtersEdited);
    connect(this, &QHeaderView::sectionResized, this, &PersonsFilterHeader::placeEditors);
    connect(this, &QHeaderView::sectionMoved, this, &PersonsFilterHeader::placeEditors);
    connect(this, &QHeaderView::geometriesChanged, this, &PersonsFilterHeader::placeEditors);
    connect(this, &QHeaderView::sectionCountChanged, this, &PersonsFilterHeader::placeEditors);
}

void PersonsFilterHeader::createEditors(const std::vector<bool> &filtered)
{
    // The old editors are deleted before the vector is refilled, so a repeat call replaces them
    // instead of adding more.
    for (QLineEdit *editor : m_editors)
        delete editor;
    m_editors.assign(filtered.size(), nullptr);
    for (std::size_t i = 0; i < filtered.size(); ++i) {
        if (!filtered[i])
            continue;
        auto *editor = new QLineEdit(m_row);
        editor->setClearButtonEnabled(true);
        // A new editor starts with the current shown state; placeEditors then sets each editor's
        // visibility from its section.
        editor->setVisible(m_shown);
        connect(editor, &QLineEdit::textChanged, m_debounce, qOverload<>(&QTimer::start));
        m_editors[i] = editor;
    }
    updateGeometries();
}

QLineEdit *PersonsFilterHeader::editor(int logicalIndex) const
{
    // Both an index out of range and a column created without an editor give null.
    return logicalIndex >= 0 && std::size_t(logicalIndex) < m_editors.size() ? m_editors[std::size_t(logicalIndex)]
                                                                             : nullptr;
}

QString PersonsFilterHeader::filterText(int logicalIndex) const
{
    const QLineEdit *line = editor(logicalIndex);
    return line ? line->text() : QString();
}

void PersonsFilterHeader::setFiltersShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    updateGeometries();
}

int PersonsFilterHeader::editorHeight() const
{
    // The strip's height comes from the first editor's size hint. With no editors the strip has
    // zero height.
    for (const QLineEdit *editor : m_editors) {
        if (editor)
            return editor->sizeHint().height();
    }
    return 0;
}

QSize PersonsFilterHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (m_shown)
        size.rheight() += editorHeight();
    return size;
}

void PersonsFilterHeader::updateGeometries()
{
    // The strip is reserved as a bottom viewport margin before the base layout runs, so the
    // sections keep their own height above it.
    setViewportMargins(0, 0, 0, m_shown ? editorHeight() : 0);
    QHeaderView::updateGeometries();
    placeEditors();
}

void PersonsFilterHeader::placeEditors()
{
    const int height = editorHeight();
    // The overlay starts at the bottom of the plain section row, so it uses the base class's size
    // hint and not the override, which already includes the strip.
    m_row->setGeometry(0, QHeaderView::sizeHint().height(), width(), height);
    m_row->setVisible(m_shown);
    for (std::size_t i = 0; i < m_editors.size(); ++i) {
        QLineEdit *editor = m_editors[i];
        if (!editor)
            continue;
        const int logical = int(i);
        // An editor is visible only while the strip is shown and its section exists and is not
        // hidden. sectionViewportPosition already accounts for moved sections and horizontal
        // scrolling.
        const bool visible = m_shown && logical < count() && !isSectionHidden(logical);
        if (visible)
            editor->setGeometry(sectionViewportPosition(logical), 0, sectionSize(logical), height);
        editor->setVisible(visible);
    }
}

void PersonsFilterHeader::contextMenuEvent(QContextMenuEvent *event)
{
    const int logical = logicalIndexAt(event->pos());
    // A right-click beside all sections gives -1, and then no signal is emitted.
    if (logical < 0)
        return;
    Q_EMIT valueListRequested(logical, event->globalPos());
    event->accept();
}

} // namespace browser
