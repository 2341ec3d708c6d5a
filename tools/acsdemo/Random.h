#pragma once

#include <cstdint>
#include <iterator>
#include <QByteArray>
#include <random>
#include <span>

namespace acsdemo {

// The one source of randomness of a generated site. Distributions are computed here rather
// than by <random>'s distribution classes, whose output differs between standard libraries,
// so that one seed gives the same site everywhere.
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : m_engine(seed)
    {}

    std::uint64_t next() { return m_engine(); }
    // A uniform integer from lo to hi, both included; lo when hi is not above it.
    std::int64_t between(std::int64_t lo, std::int64_t hi);
    // A uniform value in [0, 1).
    double unit();
    bool chance(double probability) { return unit() < probability; }
    // A normally distributed value, clipped to mean ± 3 deviations.
    double normal(double mean, double deviation);
    // An index drawn with the given relative weights.
    std::size_t weighted(std::span<const int> weights);

    template <typename Items> const auto &pick(const Items &items)
    {
        return items[static_cast<std::size_t>(between(0, static_cast<std::int64_t>(std::size(items)) - 1))];
    }

    // A GUID in the ACS's text form: upper case, in braces, as UTF-8.
    QByteArray guid();

private:
    std::mt19937_64 m_engine;
};

} // namespace acsdemo
