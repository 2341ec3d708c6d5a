#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Every statement the program sends, reachable from one place, so that tests can run the read-only
// check and the dialect over all of them. Each comes from the builder the sending code uses; only the
// companion statements as first written are kept as text, as references for their rewrites.
namespace statements {

// The employee search as SearchStatement builds it for the mode (pass events or not), with these
// clauses in place of its criteria line.
QStringList employeeSearch(bool events, const QStringList &clauses);

// Single clauses of the search's criteria line, as SearchStatement writes them.
QString lastNamePart();     // :FAM, part of the last name
QString lastNameEqual();    // :FAM, the whole last name
QString departmentList();   // :PODRAZD, "|name|name|"
QString departmentName();   // :PODRAZD, one name
QString positionPart();     // :DOLZHNOST
QString tableNumber();      // :TABNUM
QString gender(int kept);   // 1 men, 2 women
QString birthRange();       // :BIRTH_S, :BIRTH_PO
QString eventRange();       // :S_DATE, :PO_DATE

// The companion search with its two second counts written into the text, and the device list, as
// first written: the references the statements the program sends are compared with.
QStringList companionSearch(int after, int before, bool oneDevice);
QStringList companionDevices();

// The statements of the program's builders, under the names the tests use.
QStringList lastNames();
QStringList positions();
QStringList departments();
QStringList cardKeys();
QStringList phones();
QStringList photo();
QStringList groupAccessLevels();
QStringList employeeAccessLevels();
QStringList eventHistory();
QStringList companionHeader();
QStringList report();
QStringList galleryPhoto();

struct Named
{
    QString name;
    QStringList lines;
};

// All of them, each shape a builder gives once, named "<part> <n>".
QList<Named> all();

} // namespace statements
