// Writing a databank directory: the record layouts of every file, the packing of data blocks in the
// data file's word stream, and the streaming writers that the synthetic databanks share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "encoding.h"
#include "model.h"
#include "pending_file.h"

namespace bank {

/// Failure to write a file (disk full, no permission): the message names the file.
using WriteError = tavril::tools::FileError;

/// A binary or text file written front to back.
class OutFile {
 public:
  explicit OutFile(const std::filesystem::path& p);
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  void write(const void* data, std::size_t n);
  void write(const ByteVec& b) { write(b.data(), b.size()); }
  void write(const std::string& s) { write(s.data(), s.size()); }
  void close();

 private:
  std::filesystem::path path_;
  std::FILE* f_ = nullptr;
};

/// The data file: 2048-byte records whose first 512 bytes hold 256 16-bit words of the word stream
/// (word w in record (w-1) div 256 + 1). With `streaming` set, records wholly before the lowest word
/// still to be written are written out at once, so memory stays flat; blocks must then come in
/// ascending order.
class DataFileWriter {
 public:
  DataFileWriter(const std::filesystem::path& p, std::uint8_t tailFill, bool streaming);
  /// Puts `words` at word `first` (1-based) of the stream.
  void put(std::int64_t first, const std::vector<std::uint16_t>& words);
  /// Streaming: no word before `word` will be written any more.
  void release(std::int64_t word);
  void finish();

 private:
  void writeRecord(const std::uint16_t* words);
  OutFile out_;
  std::uint8_t tail_;
  bool streaming_;
  std::int64_t base_ = 1;  // first word held in buf_ (always the first word of a record)
  std::int64_t end_ = 0;   // highest word written
  std::vector<std::uint16_t> buf_;
};

/// Encodes a data set's block for a start at word `start` (reals go to odd words).
std::vector<std::uint16_t> encodeBlock(BankId id, const DataSet& d, std::int64_t start);
/// Where the build puts a data set's block in the data file's word stream, and its words.
struct PlacedBlock {
  std::int64_t pointer = 0;  // first word (0: no block)
  std::vector<std::uint16_t> words;
};
/// The blocks of a databank's data sets as the build packs them (VLE, LLE, HE, GLE, CPE).
std::vector<PlacedBlock> placeBlocks(BankId id, const Databank& b);
/// Encodes a data set's system record.
ByteVec encodeSystemRecord(BankId id, const DataSet& d);
/// One line of the component list (`I5,A16,A12,A11,A48`), without the line end.
std::string componentListLine(const Component* c);
/// One record of the pure-component file.
ByteVec pureRecord(const Component& c);
/// A pointer file record of 16 bytes.
ByteVec pointerRecord(std::int64_t a, std::int64_t b = 0);
/// The blank records 1-9 and the count record 10 of a reference (76) or journal (72) file.
std::string textFileHead(std::size_t recordLength, std::int64_t count);

/// Writes a text beside its target and renames it into place (tools/common).
using tavril::tools::replaceFile;

/// Writes every file of the source into `dir` (which exists and is empty).
void writeDirectory(const Source& src, const std::filesystem::path& dir);
/// Writes TAVRIL.NAM into `dir`.
void writeNameFile(const std::filesystem::path& dir);

}  // namespace bank
