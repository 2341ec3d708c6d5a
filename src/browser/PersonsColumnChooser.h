#pragma once

#include <QToolButton>

class QListWidget;

namespace browser {

class PersonsGrid;

// The button in the corner of the result table's headers: it opens a check list of the columns
// offered for showing; ticking one shows it, unticking hides it. The list stays open while ticking.
class PersonsColumnChooser : public QToolButton
{
    Q_OBJECT
public:
    // `parent` is the grid's corner, which the grid places.
    PersonsColumnChooser(PersonsGrid &grid, QWidget *parent);

    // Opens the list under the button (the button's click does the same).
    void openList();
    // The open list, or null.
    QListWidget *list() const;

private:
    PersonsGrid &m_grid;
    QWidget *m_popup = nullptr;
};

} // namespace browser
