#pragma once

#include "browser/PersonsColumns.h"

#include <QFrame>

class QListWidget;

namespace browser {

class PersonsView;

// A header's list of values: the distinct texts the column shows, each with a check box. OK keeps the
// rows showing a ticked text (all ticked: no filter); Cancel leaves the filter as it was.
class PersonsValueList : public QFrame
{
    Q_OBJECT
public:
    PersonsValueList(PersonsView &view, PersonsColumn column, QWidget *parent);

    QListWidget *list() const { return m_list; }
    void accept();

private:
    PersonsView &m_view;
    PersonsColumn m_column;
    QListWidget *m_list;
};

} // namespace browser
