// Text from files written elsewhere (databank texts, DRS files) as the tools pass it on: every text they
// write into JSON, CSV or a page is UTF-8, and bytes that are not are read one way by all of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavril::tools {

/// The offset of the first byte that is not part of a well-formed UTF-8 sequence (Unicode 15, table
/// 3-7: no overlong forms, no surrogates, nothing beyond U+10FFFF), or npos.
std::size_t firstNonUtf8(std::string_view text);

/// The text with bytes that are not UTF-8 replaced by U+FFFD, one for each maximal ill-formed part, as
/// nlohmann::json's replacing error handler writes them (so that a text and its JSON agree).
std::string decodedUtf8(std::string_view text);

}  // namespace tavril::tools
