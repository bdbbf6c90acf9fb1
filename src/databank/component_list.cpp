#include "databank/component_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "databank/file_set.h"
#include "layout/layout.h"
#include "session/console.h"
#include "session/run_end.h"

namespace tavril {

TextColumn::TextColumn(const std::vector<std::string>& texts) : width_(0), entries_(texts.size()) {
  for (const auto& t : texts) width_ = std::max(width_, t.size());
  text_.assign(width_ * entries_, ' ');
  for (std::size_t i = 0; i < entries_; ++i) set(i, texts[i]);
}

void TextColumn::set(std::size_t i, std::string_view value) {
  if (i >= entries_) return;
  const std::size_t n = std::min(value.size(), width_);
  char* entry = text_.data() + i * width_;
  std::fill(entry, entry + width_, ' ');
  std::copy(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n), entry);
}

void RDPCN(const FileSet& files, ComponentList& list, Console& console) {
  const std::string& fileName = files.names[5];
  // The list is read 64 KiB at a time: with the stream's own 8 KiB the reads cost a third of the time
  // the list takes to read.
  std::vector<char> buffer(64 * 1024);
  std::ifstream file;
  file.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  file.open(fileName, std::ios::binary);
  if (!file) {
    throw RunEnd::failure("COMPONENT LIST FILE " + fileName + " CANNOT BE OPENED (" +
                          upperErrorText(errno == 0 ? ENOENT : errno) + ")");
  }
  static const Layout kEntry("I5,A16,A12,A11,A48");
  std::string line;
  std::int64_t k = 1;
  std::vector<LayoutValue> values;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (k > ComponentList::MAXL) {
      static const Layout kMessage("1X,'ERROR IN RDPCN: MAXL EXCEEDED'");
      console.write(kMessage);
      throw RunEnd::stop("RDPCN");
    }
    if (!kEntry.read(line, values) || values.size() != 5 || asInt(values[0]) < -32768 ||
        asInt(values[0]) > 32767) {
      throw RunEnd::failure("COMPONENT LIST FILE " + fileName + " LINE " + std::to_string(k) +
                            ": COLUMNS 1-5 ARE NOT A NUMBER");
    }
    const auto i = static_cast<std::size_t>(k);
    list.number[i] = static_cast<std::int16_t>(asInt(values[0]));
    list.alias.set(i, asText(values[1]));
    list.formula.set(i, asText(values[2]));
    list.cas.set(i, asText(values[3]));
    list.name.set(i, asText(values[4]));
    ++k;
  }
}

}  // namespace tavril
