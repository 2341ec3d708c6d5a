#pragma once

#include <QLatin1String>

namespace app {

// Gives a widget, action or layout its component name, the name tests find it by; returns it for
// building in one expression.
template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace app
