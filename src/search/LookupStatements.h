#pragma once

#include <QStringList>

namespace search {

// The statements of the search dialog's drop-down lists, as sent to the server: the names in use,
// each once, sorted by the server's collation.
QStringList lastNameListLines();   // field LastName
QStringList positionListLines();   // field Name
QStringList departmentListLines(); // field NAME

} // namespace search
