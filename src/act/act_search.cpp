// Placeholder until the ACT search lands.
#include "search/searches.h"

namespace tavril {
SearchCounts SRCACT(Session&, std::int64_t) { return {}; }
}  // namespace tavril
