/*
 * Keeps the message as a QString beside the runtime_error text, and messageOf returns it, or
 * decodes the what() of any other exception as local 8-bit text.
 */
#include "app/Error.h"

namespace velmora {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

QString messageOf(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const Error *>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace velmora
