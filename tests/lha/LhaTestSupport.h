// Helpers for the LHA tests: scratch folders, file bytes, test data and hand-made archives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lha/CodecStream.h"

namespace kagiroku::test {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& Path() const { return path_; }  // ends with the separator
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const Bytes& data);
Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The names in a folder (not "." and ".."), sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
void SetFileTime(const std::string& path, int64_t unixTime);

Bytes RandomBytes(size_t n, uint32_t seed);
Bytes TextBytes(size_t n, uint32_t seed);  // words and lines, compressible like prose
Bytes AsBytes(const std::string& s);

uint16_t Crc16Of(const Bytes& data);

// Sources and sinks in memory; the source may hand out data a few bytes at a time.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(const Bytes& data, size_t step = SIZE_MAX) : data_(data), step_(step) {}
  size_t Read(uint8_t* out, size_t n) override;

 private:
  const Bytes& data_;
  size_t step_;
  size_t pos_ = 0;
};

class MemorySink : public ByteSink {
 public:
  void Write(const uint8_t* data, size_t n) override { bytes.insert(bytes.end(), data, data + n); }
  Bytes bytes;
};

Bytes CompressLh5(const Bytes& data);

// Member headers written by hand, for archives other tools would not make.
struct HandMember {
  int level = 2;
  std::string method = "-lh0-";
  std::string name;
  std::string directory;     // level 1/2: directory extended header (0xFF separators)
  Bytes data;                // the packed data as stored
  uint32_t originalSize = 0;
  uint16_t crc = 0;
  uint8_t attribute = 0x20;
  int unixMode = -1;         // a 0x50 extended header when not -1
  bool breakHeaderCrc = false;
};

// A stored member whose CRC matches its data.
HandMember StoredMember(const std::string& name, const Bytes& data, int level = 2);
Bytes HeaderBytes(const HandMember& m);
Bytes ArchiveBytes(const std::vector<HandMember>& members);

}  // namespace kagiroku::test
