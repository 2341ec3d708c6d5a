#pragma once

#include <QByteArray>
#include <QString>

namespace reports {

// The "\005SummaryInformation" stream of an Office 97-2003 file: a property set holding the
// document's title, with Unicode strings (code page 1200).
QByteArray summaryInformation(const QString &title);

} // namespace reports
