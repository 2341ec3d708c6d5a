/*
 * Holds the search target's only out-of-line member, its virtual destructor.
 */
#include "search/SearchTarget.h"

namespace search {

SearchTarget::~SearchTarget() = default;

} // namespace search
