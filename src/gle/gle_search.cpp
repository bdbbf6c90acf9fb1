// Placeholder until the GLE search lands.
#include "search/searches.h"

namespace tavril {
SearchCounts SRCGLE(Session&, std::int64_t) { return {}; }
}  // namespace tavril
