// Placeholder until the HE search lands.
#include "search/searches.h"

namespace tavril {
SearchCounts SRCHE(Session&, std::int64_t) { return {}; }
}  // namespace tavril
