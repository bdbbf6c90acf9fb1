// Placeholder until the CPE search lands.
#include "search/searches.h"

namespace tavril {
SearchCounts SRCCPE(Session&, std::int64_t) { return {}; }
}  // namespace tavril
