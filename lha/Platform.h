// The operating system behind one header: files, names on disk, times and the replace question.
// PlatformPosix.cpp and PlatformWin32.cpp implement it; paths are bytes in the system's encoding.
#pragma once
#include <cstdint>
#include <string>

namespace kagiroku {

// One open file. Reads and writes throw LhaError (kLhaCannotRead / kLhaCannotWrite).
class NativeFile {
 public:
  NativeFile() = default;
  ~NativeFile();
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;

  // Opens an existing file for reading; other programs keep full access. False when it cannot.
  bool OpenRead(const std::string& path);
  // Creates a file that must not exist yet (not even as a link), for writing.
  // Returns 0, kCreateExists when the name is taken, or kCreateFailed.
  enum CreateResult { kCreated = 0, kCreateExists, kCreateFailed };
  CreateResult CreateNew(const std::string& path);

  bool IsOpen() const;
  size_t Read(uint8_t* data, size_t n);  // up to n bytes, 0 at the end
  void Write(const uint8_t* data, size_t n);
  void Seek(uint64_t offset);
  uint64_t Size();
  bool IsRegularFile();
  int64_t ModifiedTime();  // seconds since 1970, UTC
  void SetModifiedTime(int64_t unixTime);
  void FlushToDisk();
  void CopyPermissionsFrom(const std::string& path);
  void Close();

 private:
#ifdef _WIN32
  void* handle_ = reinterpret_cast<void*>(-1);
#else
  int fd_ = -1;
#endif
};

bool PathExists(const std::string& path);  // anything at that name, dangling links included
bool IsDirectoryPath(const std::string& path);
bool MakeDirectory(const std::string& path);  // one level; true if it exists afterwards
bool RenameReplacing(const std::string& from, const std::string& to);
bool RenameKeeping(const std::string& from, const std::string& to);  // fails when `to` exists
void RemoveFile(const std::string& path);

// Local MS-DOS date/time (high word date, low word time) and seconds since 1970, UTC.
int64_t DosTimeToUnix(uint32_t dosTime);

// A stored name in the system's own encoding: Shift-JIS names become UTF-8 outside Windows,
// UTF-8 names become the ANSI code page on Windows. Names that need no change, or cannot be
// converted, come back as they are.
std::string NameInSystemEncoding(const std::string& stored, bool storedIsUtf8);

// A short number that differs between calls, for temporary names.
uint32_t TemporarySalt();

// Asks the user, in a message box owned by `owner`, whether `path` may be replaced.
// Only meaningful where there are windows; elsewhere it answers false.
bool AskReplaceFile(void* owner, const std::string& path);

}  // namespace kagiroku
