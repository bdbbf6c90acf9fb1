#include "databank/support.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "databank/bytes.h"
#include "databank/record_file.h"

#ifndef TAVRIL_INSTALLATION
#define TAVRIL_INSTALLATION "DEMOSITE"
#endif

namespace tavril {

void INILIB(SupportLibrary& support) {
  std::string installation = TAVRIL_INSTALLATION;
  installation.resize(8, ' ');
  support.installation = installation;

  // Date "dd/mm/yy" and time "hh:mm:ss.cc " of the local clock.
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  auto centis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
  std::tm local{};
  localtime_r(&t, &local);
  char date[16];
  char time[24];
  std::snprintf(date, sizeof date, "%02d/%02d/%02d", local.tm_mday % 100, (local.tm_mon + 1) % 100,
                local.tm_year % 100);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d.%02d ", local.tm_hour % 100, local.tm_min % 100,
                local.tm_sec % 100, static_cast<int>(centis));
  support.date = std::string(date).substr(0, 8);
  support.time = std::string(time).substr(0, 12);
}

namespace {
template <typename Word, typename Decode>
void readWords(RecordFile& file, std::span<Word> dest, std::int64_t count, std::int64_t start, Decode decode) {
  if (count < 0) count = 0;
  if (count > 420) count = 420;
  std::vector<std::uint8_t> record(kPropertyRecordLength, 0);
  if (!file.isOpen() || !file.read(start, record)) std::fill(record.begin(), record.end(), std::uint8_t{0});
  for (std::int64_t i = 0; i < count && static_cast<std::size_t>(i) < dest.size(); ++i) {
    dest[static_cast<std::size_t>(i)] = decode(Bytes(record), static_cast<std::size_t>(8 * i));
  }
}
}  // namespace

void DMS_READDR(RecordFile& file, std::span<double> dest, std::int64_t count, std::int64_t start, std::int64_t) {
  readWords(file, dest, count, start, [](Bytes b, std::size_t o) { return getF64(b, o); });
}

void DMS_READDR(RecordFile& file, std::span<std::uint64_t> dest, std::int64_t count, std::int64_t start,
                std::int64_t) {
  readWords(file, dest, count, start, [](Bytes b, std::size_t o) { return getU(b, o, 8); });
}

}  // namespace tavril
