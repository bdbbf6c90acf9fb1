// Listing and selection of the data sets a search found.
#include <algorithm>
#include <array>

#include "layout/layout.h"
#include "search/found_list.h"
#include "session/dialogue.h"
#include "state/session.h"

namespace tavril {

namespace {

bool sameComponentSet(const FoundEntry& e, const FoundEntry& d) {
  if (e.componentCount != d.componentCount) return false;
  const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(e.componentCount, 0, kMaxEntryComponents));
  for (std::size_t i = 0; i < n; ++i) {
    bool found = false;
    for (std::size_t j = 0; j < n; ++j) found = found || d.components[j] == e.components[i];
    if (!found) return false;
  }
  return true;
}

enum class Family { vle, gle, he, act, cpe, lle };

Family familyOf(std::string_view code) {
  if (code == "GLE") return Family::gle;
  if (code == "HE " || code == "HE") return Family::he;
  if (code == "ACT") return Family::act;
  if (code == "CPE") return Family::cpe;
  if (code == "LLE") return Family::lle;
  return Family::vle;
}

const Layout& headingOf(Family f) {
  static const Layout kVle(
      "1X,/,8X,'DATA     NO.',6X,'AT CONSTANT',12X,'DATA RANGE',10X,'DDB SYSTEM',/,2X,'NO.',3X,"
      "'TYPE   POINTS   T[C] OR P[MMHG]',8X,'P[MMHG] OR T[C]',11X,'NO. ',/,' ----   -----  ------   ---------------',"
      "'   -------------------------  ----------'");
  static const Layout kHe(
      "1X,/,9X,'DATA',6X,'NO.',9X,'AT CONSTANT',4X,'DDB SYSTEM',/,2X,'NO.',4X,'TYPE',5X,'POINTS',10X,'T[C]',12X,"
      "'NO. ',/,' ---- ','  -------   ------    ----------------  ----------'");
  static const Layout kLle(
      "1X,/,9X,'DATA',6X,'NO.',13X,'DATA RANGE',10X,'DDB SYSTEM',/,2X,'NO.',4X,'TYPE',5X,'POINTS',14X,'T[C]',17X,"
      "'NO. ',/,' ---- ','  -------   ------    -------------------------  ----------'");
  switch (f) {
    case Family::he:
    case Family::act:
    case Family::cpe: return kHe;
    case Family::lle: return kLle;
    default: return kVle;
  }
}

template <std::size_t N>
std::string wordAt(const std::array<const char*, N>& table, std::int64_t index, std::size_t width) {
  if (index < 1 || index > static_cast<std::int64_t>(N)) return std::string(width, ' ');
  return table[static_cast<std::size_t>(index - 1)];
}

void writeRow(Session& s, Family f, std::int64_t row, const FoundEntry& v, const FoundEntry& groupFirst) {
  static const Layout kVleRow("1X,I3,4X,A5,2X,I4,6X,A3,1X,F9.2,5X,A3,F9.2,A2,F9.2,5X,I5");
  static const Layout kGleRow("1X,I3,4X,A5,2X,I4,6X,A3,1X,F9.2,5X,A3,F9.1,A2,F9.1,5X,I5");
  static const Layout kHeRow("1X,I3,4X,A7,3X,I4,8X,A3,F9.2,6X,I5");
  static const Layout kLleRow("1X,I3,4X,A7,3X,I4,7X,A3,F9.2,A2,F9.2,5X,I5");
  static const std::array<const char*, 9> kVleWords{"X Y P", "X Y T", "X   P", "X   T", "X Y  ",
                                                    "X Y  ", "  Y P", "  Y T", "X YTP"};
  static const std::array<const char*, 5> kGleWords{" X T ", " X T ", " X PI", " X P ", " X FI"};
  static const std::array<const char*, 5> kGleFirst{"PI=", "P =", "T =", "T =", "T ="};
  static const std::array<const char*, 5> kGleSecond{"T =", "T =", "PI=", "P =", "FI="};
  static const std::array<const char*, 3> kLleWords{"X1    T", "   X2 T", "X1 X2 T"};
  switch (f) {
    case Family::vle: {
      const bool odd = v.kind % 2 != 0;
      s.console.write(kVleRow, {row, wordAt(kVleWords, v.kind, 5), v.points, std::string(odd ? "T =" : "P ="),
                                v.fixed, std::string(odd ? "P =" : "T ="), v.rangeLow, std::string(" -"),
                                v.rangeHigh, v.dataSet});
      break;
    }
    case Family::gle: {
      const std::int64_t q = v.kind / 10;
      s.console.write(kGleRow, {row, wordAt(kGleWords, q, 5), v.points, wordAt(kGleFirst, q, 3), v.second,
                                wordAt(kGleSecond, q, 3), v.rangeLow, std::string(" -"), v.rangeHigh, v.dataSet});
      break;
    }
    case Family::he:
    case Family::cpe:
      s.console.write(kHeRow, {row, std::string("  T X  "), v.points, std::string("T ="), v.rangeLow, v.dataSet});
      break;
    case Family::act: {
      const std::string word = v.components[1] == groupFirst.components[1] ? "T GAM2 " : "T GAM1 ";
      s.console.write(kHeRow, {row, word, v.points, std::string("T ="), v.rangeLow, v.dataSet});
      break;
    }
    case Family::lle: {
      const std::int64_t t = v.kind >= 1 && v.kind <= 3 ? v.kind : v.kind == 4 ? 2 : v.kind >= 5 ? 3 : 0;
      s.console.write(kLleRow, {row, wordAt(kLleWords, t, 7), v.points, std::string("T ="), v.rangeLow,
                                std::string(" -"), v.rangeHigh, v.dataSet});
      break;
    }
  }
}

}  // namespace

Grouping GRPDS(std::span<const FoundEntry> entries) {
  Grouping g;
  const auto count = entries.size();
  g.permutation.resize(count);
  for (std::size_t i = 0; i < count; ++i) g.permutation[i] = static_cast<std::int64_t>(i + 1);
  std::vector<bool> grouped(count + 1, false);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t e = g.permutation[i];
    if (grouped[static_cast<std::size_t>(e)]) continue;
    grouped[static_cast<std::size_t>(e)] = true;
    std::size_t last = i;  // position of the group's last member
    for (std::size_t j = i + 1; j < count; ++j) {
      const std::int64_t d = g.permutation[j];
      if (grouped[static_cast<std::size_t>(d)]) continue;
      if (sameComponentSet(entries[static_cast<std::size_t>(e - 1)], entries[static_cast<std::size_t>(d - 1)])) {
        grouped[static_cast<std::size_t>(d)] = true;
        ++last;
        std::swap(g.permutation[last], g.permutation[j]);
      }
    }
    // Within a group the entries stand in the order in which the search found them.
    std::sort(g.permutation.begin() + static_cast<std::ptrdiff_t>(i),
              g.permutation.begin() + static_cast<std::ptrdiff_t>(last + 1));
    g.sizes.push_back(static_cast<std::int64_t>(last - i + 1));
  }
  return g;
}

std::vector<std::int64_t> SELDS(Session& s, std::string_view code, std::span<const FoundEntry> entries,
                                const Grouping& groups, const std::function<std::string(std::size_t)>& referenceText) {
  static const Layout kTotal("/,1X,'TOTAL OF ',I5,1X,A3,' DATA SET(S) FOUND FOR ','THE COMPONENTS SPECIFIED'");
  static const Layout kGroupHead("/,1X,'THERE ARE',I4,' DATA SET(S) FOR:',/,/,5X,'ALIAS',12X,'NAME',29X,'DDB NUMBER'");
  static const Layout kComponent("5X,A16,1X,A32,1X,I6");
  static const Layout kSelect("/,1X,'SELECT THE DATA SET(S) TO BE WRITTEN TO THE DRS INPUT FILE'");
  static const Layout kPrompt("1X,'ENTER NO. SEPARATED BY BLANK TO SELECT; ALL FOR ALL; RETURN FOR NONE; X TO EXIT'");
  static const Layout kNotInList("A,I3,A");

  std::vector<std::int64_t> selection;
  const Family family = familyOf(code);
  s.console.write(kTotal, {static_cast<std::int64_t>(entries.size()), std::string(code)});
  std::int64_t offset = 0;  // permutation position before the group's first entry
  for (std::int64_t size : groups.sizes) {
    const auto entryAt = [&](std::int64_t position) -> const FoundEntry& {
      return entries[static_cast<std::size_t>(groups.permutation[static_cast<std::size_t>(position - 1)] - 1)];
    };
    const FoundEntry& first = entryAt(offset + 1);
    s.console.write(kGroupHead, {size});
    const auto n = std::clamp<std::int64_t>(first.componentCount, 0, kMaxEntryComponents);
    for (std::int64_t c = 0; c < n; ++c) {
      std::int64_t slot = s.table.count + 1;
      for (std::int64_t k = 1; k <= s.table.count; ++k) {
        if (s.table.slot(k).number == first.components[static_cast<std::size_t>(c)]) {
          slot = k;
          break;
        }
      }
      const ComponentSlot& shown = s.table.slot(std::min<std::int64_t>(slot, ComponentTable::kMaxSlots + 1));
      s.console.write(kComponent, {shown.alias, shown.name.substr(0, 32), shown.number});
    }
    s.console.write(kSelect);

    std::int64_t row = 1;
    bool exitGroup = false;
    while (row <= size && !exitGroup) {
      const std::int64_t pageEnd = std::min(size, row == 1 ? std::int64_t{10} : row + 18);
      s.console.write(headingOf(family));
      for (std::int64_t r = row; r <= pageEnd; ++r) writeRow(s, family, r, entryAt(offset + r), first);
      // The page as the question names it: its rows, and the reference of a row's data set on demand.
      std::vector<ListingRow> rows;
      for (std::int64_t r = row; r <= pageEnd; ++r) rows.push_back({r, entryAt(offset + r).dataSet});
      const ListingPage page{rows, [&, pageStart = row](std::size_t index) {
                               const auto position = offset + pageStart + static_cast<std::int64_t>(index);
                               const auto found = groups.permutation[static_cast<std::size_t>(position - 1)] - 1;
                               return referenceText ? referenceText(static_cast<std::size_t>(found)) : std::string();
                             }};
      Question question{QuestionKind::dataSetPage};
      question.page = &page;
      for (;;) {
        s.console.write(kPrompt);
        std::string line = fixedWidth(s.console.readAnswer(question), 80);
        question.again = true;
        NumberList list = PRSLST(line);
        if (list.keyword == -1) continue;
        if (list.keyword == 2) {
          exitGroup = true;
          break;
        }
        if (list.keyword == 1) {
          for (std::int64_t r = row; r <= pageEnd; ++r) selection.push_back(offset + r);
          break;
        }
        if (list.values.empty()) break;
        std::vector<bool> dropped(list.values.size(), false);
        bool rejected = false;
        for (std::size_t i = 0; i < list.values.size() && !rejected; ++i) {
          if (dropped[i]) continue;
          const std::int64_t v = list.values[i];
          if (v < row || v > pageEnd) {
            s.console.write(kNotInList, {std::string(" NO. "), v, std::string(" IS NOT IN THE DATA SET LIST, SELECT AGAIN")});
            rejected = true;
            break;
          }
          for (std::size_t j = i + 1; j < list.values.size(); ++j) {
            if (!dropped[j] && list.values[j] == v) {
              dropped[j] = true;
              s.console.write(kNotInList, {std::string(" NO. "), v, std::string(" WAS SELECTED TWICE; SECOND ONE IGNORED.")});
            }
          }
        }
        if (rejected) continue;
        for (std::size_t i = 0; i < list.values.size(); ++i) {
          selection.push_back(dropped[i] ? 0 : offset + list.values[i]);
        }
        break;
      }
      row = pageEnd + 1;
    }
    offset += size;
  }
  return selection;
}

}  // namespace tavril
