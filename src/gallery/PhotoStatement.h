#pragma once

#include <QStringList>

namespace gallery {

// The type-0 photo of one employee (:PERSONAL_ID), one row at most: the gallery's one statement.
QStringList photoStatement();

} // namespace gallery
