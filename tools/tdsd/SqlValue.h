#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QUuid>
#include <variant>

namespace tdsd {

// The SQL Server types the test server answers in and reads parameters of.
enum class SqlType {
    Int,              // int (4 bytes)
    BigInt,           // bigint
    Bit,              // bit
    Float,            // float (8 bytes)
    DateTime,         // datetime: 1/300 s
    DateTime2,        // datetime2(7)
    Date,             // date
    Time,             // time(7)
    UniqueIdentifier, // uniqueidentifier
    NVarChar,         // nvarchar(n), or nvarchar(max) when the length is kMaxLength
    VarChar,          // varchar(n) (parameters only; answers use nvarchar)
    VarBinary,        // varbinary(n), or varbinary(max) when the length is kMaxLength
    Decimal,          // decimal/numeric (parameters only; read as a double)
};

// The length of a (max) column or parameter.
inline constexpr int kMaxLength = -1;

// One value: NULL, or the C++ type of its SqlType. Date-times carry no time zone (Qt::UTC is used
// as a plain calendar time, never converted).
//   Int, BigInt -> qint64        Bit -> bool          Float, Decimal -> double
//   DateTime, DateTime2 -> QDateTime   Date -> QDate   Time -> QTime
//   UniqueIdentifier -> QUuid    NVarChar, VarChar -> QString   VarBinary -> QByteArray
using SqlValue = std::variant<std::monostate, bool, qint64, double, QString, QByteArray, QUuid, QDate, QTime, QDateTime>;

inline bool isNull(const SqlValue &value)
{
    return std::holds_alternative<std::monostate>(value);
}

struct Column
{
    QString name;
    SqlType type = SqlType::NVarChar;
    int length = 4000; // characters for NVarChar, bytes for VarBinary; kMaxLength for (max)
    bool nullable = true;
};

// An error as SQL Server reports it in an ERROR token.
struct ServerError
{
    int number = 0;
    int state = 1;
    int severity = 16; // the token's "class"
    QString message;
    QString procedure;
    int line = 1;
};

// One parameter of an RPC request, as the client declared and sent it.
struct RpcParam
{
    QString name; // with its '@', empty when passed by position
    SqlType type = SqlType::NVarChar;
    int length = 0;
    bool output = false;
    SqlValue value;
};

// An RPC request: a system procedure by id (sp_executesql = 10, sp_prepare = 11, sp_execute = 12,
// sp_prepexec = 13, sp_unprepare = 15, ...) or a procedure by name.
struct RpcCall
{
    int procId = 0; // 0 when called by name
    QString procName;
    QList<RpcParam> params;
};

} // namespace tdsd
