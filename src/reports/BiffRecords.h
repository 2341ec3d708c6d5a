#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace reports::biff {

// Record types of the BIFF8 workbook stream used here.
enum Record : quint16 {
    Eof = 0x000A,
    CalcMode = 0x000D,
    Precision = 0x000E,
    Protect = 0x0012,
    Password = 0x0013,
    WindowProtect = 0x0019,
    DateMode = 0x0022,
    Continue = 0x003C,
    Window1 = 0x003D,
    Backup = 0x0040,
    Pane = 0x0041,
    CodePage = 0x0042,
    DefColWidth = 0x0055,
    ColInfo = 0x007D,
    BoundSheet = 0x0085,
    HideObj = 0x008D,
    Mms = 0x00C1,
    BookBool = 0x00DA,
    Xf = 0x00E0,
    InterfaceHdr = 0x00E1,
    InterfaceEnd = 0x00E2,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    ExtSst = 0x00FF,
    Dsf = 0x0161,
    Dimensions = 0x0200,
    Number = 0x0203,
    BoolErr = 0x0205,
    Window2 = 0x023E,
    Rk = 0x027E,
    Style = 0x0293,
    Font = 0x0031,
    Format = 0x041E,
    Bof = 0x0809,
};

// The largest record body; longer data continues in CONTINUE records.
constexpr int kMaxRecordBody = 8224;

// The cell formats (XF indexes) the workbook defines after the 16 required ones.
enum CellFormat : quint16 {
    XfGeneral = 15,
    XfDate = 16,
    XfTimeOfDay = 17,
    XfDateTime = 18,
    XfHeading = 19,
    XfWrapped = 20,
    XfDuration = 21,
};

void appendRecord(QByteArray &out, quint16 type, const QByteArray &body);
// A beginning-of-substream record: 0x0005 for the workbook globals, 0x0010 for a worksheet.
QByteArray bof(quint16 substreamType);
// Fonts, the duration's number format, the required style and cell formats, the Normal style: the
// workbook's formatting.
QByteArray formatting();
// The string table (SST with CONTINUE records) and its index (EXTSST), placed at streamOffset.
QByteArray sharedStringTable(const QStringList &strings, quint32 references, qint64 streamOffset);

// The distinct texts of a workbook's cells, in order of first use.
class SharedStrings
{
public:
    quint32 add(const QString &text);
    const QStringList &strings() const { return m_strings; }
    quint32 references() const { return m_references; }

private:
    QHash<QString, quint32> m_index;
    QStringList m_strings;
    quint32 m_references = 0;
};

} // namespace reports::biff
