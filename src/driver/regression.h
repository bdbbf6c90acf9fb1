// The regression paragraphs: PARAMETERS for up to three models, PROPERTIES and CASE.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavril {

struct Session;

/// Runs the dialogue that adds the PARAMETERS, PROPERTIES and CASE paragraphs to the DRS input file.
void runRegressionDialogue(Session& s);
/// Writes one model's part of the PARAMETERS paragraph; updates the parameter counter.
void WRTPAR(Session& s, std::int64_t modelCode, const std::string& menuName, std::int64_t pass,
            std::int64_t tableCount, std::int64_t& parameterCounter);
/// Writes the CASE paragraph listing the binary parameters and all data groups of the session.
void WRTCAS(Session& s, std::int64_t binaryParameterCount, const std::string& bankNames,
            const std::array<std::int64_t, 7>& writtenTotals, std::int64_t nameWidth);

}  // namespace tavril
