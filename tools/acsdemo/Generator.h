#pragma once

#include <cstdint>

namespace acsdemo {

struct Options;

struct Summary
{
    std::int64_t employees = 0;
    std::int64_t events = 0;
};

// Writes the demo site described by the options. The database is built in a temporary file
// next to the output and renamed into place only when complete, so a failure (reported as
// std::exception) never leaves a partial database behind.
Summary generate(const Options &options);

} // namespace acsdemo
