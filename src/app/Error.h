#pragma once

#include <QString>
#include <stdexcept>

namespace velmora {

// The program's error: carries a user-readable message. Database errors derive from it
// and are shown by the database error dialog instead of the standard message box.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);

    QString message() const { return m_message; }
    virtual bool isDatabaseError() const { return false; }

private:
    QString m_message;
};

// The message of any exception, as the user should read it.
QString messageOf(const std::exception &e);

} // namespace velmora
