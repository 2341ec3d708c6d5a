#pragma once

#include "SqlValue.h"

#include <QByteArray>

// The TYPE_INFO and TYPE_VARBYTE of answer columns and output parameters.
namespace tdsd::wire {

// Int -> INTN(4), BigInt -> INTN(8), Bit -> BITN, Float and Decimal -> FLTN(8), DateTime ->
// DATETIMN(8), DateTime2 -> DATETIME2N(7), Date -> DATEN, Time -> TIMEN(7), UniqueIdentifier ->
// GUIDTYPE, NVarChar and VarChar -> NVARCHAR with the server collation (PLP for (max)),
// VarBinary -> BIGVARBIN (PLP for (max)).
void putTypeInfo(QByteArray &out, const Column &column);

// A value in the column's type; a value of another C++ type is converted where that makes
// sense, and sent as NULL where it does not.
void putValue(QByteArray &out, const Column &column, const SqlValue &value);

} // namespace tdsd::wire
