// Placeholder until the LLE search lands.
#include "search/searches.h"

namespace tavril {
SearchCounts SRCLLE(Session&, std::int64_t) { return {}; }
}  // namespace tavril
