#pragma once

#include "app/Error.h"

namespace db {

// An error reported by the database driver or server, with the driver's or server's own message.
class DbError : public velmora::Error
{
public:
    using velmora::Error::Error;
    bool isDatabaseError() const override { return true; }
};

} // namespace db
