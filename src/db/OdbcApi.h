#pragma once

// The ODBC API. On Windows its headers use the types of <windows.h> without including it.
#include <QtGlobal>
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX // keeps std::numeric_limits<T>::max() usable after <windows.h>
#endif
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
