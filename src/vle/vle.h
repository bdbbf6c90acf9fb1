// VLE databank: system record, data block reader, Antoine bound test and data group writer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <optional>
#include <string>
#include <unordered_map>

#include "databank/bytes.h"
#include "databank/references.h"
#include "databank/storage.h"
#include "layout/layout.h"
#include "search/found_list.h"
#include "session/labels.h"
#include "session/scratch_file.h"
#include "state/component_table.h"

namespace tavril {

struct Session;

/// Records of the data file GETVLE reads first: they hold the header of every block, and the points of
/// most.
inline constexpr int kVleFirstRecords = 2;

/// Most points and components a VLE data block can be held with.
inline constexpr std::int64_t kVleMaxPoints = 150;
inline constexpr std::int64_t kVleMaxComponents = 4;

/// The fields of a VLE system record (96 bytes; up to seven component numbers fit).
struct VleSystemRecord {
  std::int64_t componentCount = 0;
  std::int64_t kind = 0;
  std::int64_t points = 0;
  std::int64_t reference = 0;
  double fixed = 0;  // kelvin for kinds 1, 3, 5, 7; mmHg for kinds 2, 4, 6, 8
  std::array<std::int64_t, kMaxEntryComponents> components{};
};
VleSystemRecord decodeVleSystemRecord(Bytes record);

/// The points of the VLE data block read last.
struct VleBlock {
  std::int64_t componentCount = 0;
  std::int64_t kind = 0;
  std::int64_t points = 0;
  std::array<std::array<double, 3>, kVleMaxPoints> x{};
  std::array<std::array<double, 3>, kVleMaxPoints> y{};
  std::array<double, kVleMaxPoints> value1{};
  std::array<double, kVleMaxPoints> value2{};
};

/// A found-list entry of the VLE search.
struct VleEntry {
  FoundEntry listing;
  std::int64_t reference = 0;
  DataBlock block;  // the words the data set's block uses, read once when the data set was found

  /// Memory the entry holds beside itself.
  std::size_t keptBytes() const { return block.bytes.capacity(); }
};

/// Antoine constants of a component: log10 P[mmHg] = A - B / (C + T[degC]); A = 0 means none.
struct Antoine {
  double a = 0, b = 0, c = 0;
};

/// Reads the data block of VLE data set k into `block`; status -1 when no block was read. A block that is
/// damaged or too large for the storage is refused with the SKIPPED line. With `kept`, a block read
/// leaves there the words it uses, for decodeVleBlock.
/// `firstRecords`, when given, is the block's start as readDataBlock(files, k, kVleFirstRecords,
/// PastEnd::stop) gives it, read ahead by the scan.
std::int16_t GETVLE(Session& s, std::int64_t k, std::int64_t expectedComponents, VleBlock& block,
                    DataBlock* kept = nullptr, const DataBlock* firstRecords = nullptr);
/// Reads data set k's block as GETVLE does, but without a console line when it cannot: false then.
bool peekVleBlock(Session& s, std::int64_t k, std::int64_t expectedComponents, VleBlock& block);
/// Decodes the words of a block that GETVLE has read and kept into `block`; false (and `block` as it
/// was) for words that do not hold a block the storage can take.
bool decodeVleBlock(const DataBlock& data, VleBlock& block);
/// True when the words hold a block the storage can take: decodeVleBlock decodes them.
bool holdsVleBlock(const DataBlock& data);

/// The Antoine constants (coefficient set 1) of a DDB number from the pure-component file; nothing when the
/// file is not open or the number is not in it.
std::optional<Antoine> PAS(Session& s, std::int64_t ddbNumber);

/// Heading and row layouts of a VLE data group for a kind code and a number of x columns (1 to 3).
struct VleLayouts {
  std::string heading;
  std::string row;
};
VleLayouts BLDVLE(std::int64_t kind, std::int64_t nx);

/// The heading and row layouts of a search's data groups, parsed once per kind code and column count.
class VleLayoutCache {
 public:
  const std::pair<Layout, Layout>& get(std::int64_t kind, std::int64_t nx);

 private:
  std::map<std::pair<std::int64_t, std::int64_t>, std::pair<Layout, Layout>> layouts_;
};

/// The reference lines of the reference numbers a search has looked up without a console line: each is
/// looked up once per search. A lookup that writes console lines is made again each time, so that the
/// console shows them for every data group as before.
class ReferenceMemo {
 public:
  /// The lookup of a reference number, valid while the memo lives.
  const ReferenceLookup& lookUp(Session& s, std::int64_t referenceNumber);

 private:
  std::unordered_map<std::int64_t, ReferenceLookup> sound_;  // lookups without console lines
  std::deque<ReferenceLookup> others_;                        // the others, one per lookup
};

/// One VLE data group, written in three steps: prepared in the order of the chosen data sets
/// (prepareVleGroup), formatted on any thread (formatVleGroup) and written in order (WRTVLE).
struct VleGroupJob {
  // Prepared (prepareVleGroup):
  const VleEntry* entry = nullptr;
  std::int64_t group = 0;
  std::array<std::int64_t, kVleMaxComponents> slots{};  // the table slot of each data set component
  const ReferenceLookup* reference = nullptr;           // in the search's memo
  const std::pair<Layout, Layout>* layouts = nullptr;   // heading and row
  // Formatted (formatVleGroup): the data group's scratch lines, its first lines (";" and the data set
  // line) apart, and the room the layouts format them in (kept from job to job).
  ScratchFile::Lines dataSetLine;
  ScratchFile::Lines lines;
  std::string text;
};

/// Prepares VLE data set `entry` as data group number `group` (MAPCMP, the reference lookup, the
/// layouts); false when the data set is not written (a kind code without temperatures or columns, a
/// block that does not decode).
bool prepareVleGroup(Session& s, const VleEntry& entry, std::int64_t group, VleLayoutCache& layouts,
                     ReferenceMemo& references, VleGroupJob& job);
/// Formats a prepared data group. Reads nothing but the job, the component table and the labels.
void formatVleGroup(VleGroupJob& job, const ComponentTable& table, const LabelTables& labels);
/// Writes a formatted VLE data group into the scratch file (handing its text over), with the console
/// lines of its reference lookup behind its data set line.
void WRTVLE(Session& s, VleGroupJob& job);

}  // namespace tavril
