/*
 * Every distribution is worked out from the 64-bit engine's raw output with plain arithmetic, so
 * the results depend only on the seed and the order of calls.
 */
#include "Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace acsdemo {

std::int64_t Random::between(std::int64_t lo, std::int64_t hi)
{
    if (hi <= lo)
        return lo;
    // The span counts both ends: for lo 1 and hi 6 it is 6, so next() % 6 + 1 gives 1 to 6.
    const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<std::int64_t>(span == 0 ? next() : next() % span);
}

double Random::unit()
{
    // The top 53 bits fill a double's mantissa exactly, so the result is a multiple of 2^-53 and
    // never reaches 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double Random::normal(double mean, double deviation)
{
    // Box-Muller; 1 - unit() keeps the logarithm's argument above zero.
    const double radius = std::sqrt(-2.0 * std::log(1.0 - unit()));
    const double z = std::clamp(radius * std::cos(2.0 * std::numbers::pi * unit()), -3.0, 3.0);
    return mean + z * deviation;
}

std::size_t Random::weighted(std::span<const int> weights)
{
    const int total = std::accumulate(weights.begin(), weights.end(), 0);
    // Draws a point in [0, total) and subtracts weights until it goes negative: weights 3, 1 map
    // draws 0 to 2 to index 0 and draw 3 to index 1.
    auto left = between(0, total - 1);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        left -= weights[i];
        if (left < 0)
            return i;
    }
    return weights.size() - 1;
}

QByteArray Random::guid()
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::uint64_t high = next();
    const std::uint64_t low = next();
    QByteArray text("{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}");
    int bit = 0;
    for (auto &c : text) {
        if (c != 'X' && c != 'Y')
            continue;
        // The template has 31 X or Y digits: the first 16 take four bits each of high, from the
        // lowest up, and the other 15 take bits of low; Y becomes 8 to B.
        const std::uint64_t source = bit < 64 ? high : low;
        auto nibble = static_cast<int>((source >> (bit % 64)) & 0xF);
        if (c == 'Y')
            nibble = 8 | (nibble & 3); // RFC 4122 variant
        c = digits[nibble];
        bit += 4;
    }
    return text;
}

} // namespace acsdemo
