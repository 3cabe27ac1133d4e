// The operating system behind one header: files, names on disk, times and the replace question.
// LhaPlatformPosix.cpp and LhaPlatformWin32.cpp implement it; paths are UTF-8 (Windows converts them to
// UTF-16 at its wide calls).
#pragma once
#include <cstdint>
#include <string>

namespace kagiroku {

// What tells two names of one file apart from two files.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t file = 0;
    bool operator==(const FileIdentity& o) const { return volume == o.volume && file == o.file; }
};

class NativeFile;

// A folder held open: files made, named and removed through it stay in it, whatever happens to
// its path meanwhile (a folder swapped for another or for a link redirects nothing). Windows
// works by path and holds the folder without delete sharing instead, so that it cannot be
// renamed or removed (nor swapped) while it is open.
class NativeFolder {
public:
    NativeFolder() = default;
    ~NativeFolder();
    NativeFolder(const NativeFolder&) = delete;
    NativeFolder& operator=(const NativeFolder&) = delete;

    // Opens the folder ("" is the current one); false when it cannot be.
    bool Open(const std::string& path);
    // Creates a name for a file of this folder's that has none (NativeFile::CreateUnnamed): 0,
    // kLhaMoreFresh when the name is taken, kLhaDiskFull or kLhaCannotWrite. Never replaces.
    int Link(NativeFile& unnamed, const std::string& name) const;
    // Closes `file`, a temporary file this folder holds under `from` (NativeFile::CreateTemporaryIn,
    // or Link), and gives it the name `to`, replacing a file there (the name itself, never what a
    // link there leads to) only with replace. Returns 0, kLhaMoreFresh (`to` exists and is kept),
    // kLhaDiskFull or kLhaCannotWrite; on failure the file is gone, and nothing else. Windows
    // clears its deletion, renames it by handle, and sets its deletion again when that fails.
    int Commit(NativeFile& file, const std::string& from, const std::string& to, bool replace) const;
    // Closes and removes a temporary file this folder holds under `name`.
    void Discard(NativeFile& file, const std::string& name) const;
    void Remove(const std::string& name) const;
    // Anything at the name, dangling links included.
    bool Has(const std::string& name) const;
    // Whether the name leads to a folder (links followed).
    bool IsFolder(const std::string& name) const;
    // The identity of the file the name leads to (links followed); false when there is none.
    bool Identity(const std::string& name, FileIdentity& id) const;

private:
    friend class NativeFile;
#ifdef _WIN32
    std::string path_;
    void* handle_ = reinterpret_cast<void*>(-1);
#else
    int fd_ = -1;
#endif
};

// One open file. Reads and writes throw LhaError (kLhaCannotRead; kLhaDiskFull when the disk or
// quota is full, else kLhaCannotWrite).
class NativeFile {
public:
    NativeFile() = default;
    ~NativeFile();
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    // Opens an existing regular file for reading; other programs keep full access. False when it
    // cannot, and for anything but a regular file (a FIFO or device is never waited on). With
    // followLink false a symbolic link (a reparse point on Windows) at the name is refused too.
    bool OpenRead(const std::string& path, bool followLink = true);
    // Creates a file that must not exist yet (not even as a link) in a folder held open, for
    // writing, readable and writable by its owner only (0600) on POSIX, that NativeFolder::Commit
    // names once it is whole (or Discard removes). Windows: its deletion is set by handle at once,
    // so that a crash or a kill removes it (a power cut may leave it).
    // Returns 0, kCreateExists when the name is taken, kCreateDiskFull, or kCreateFailed.
    enum CreateResult { kCreated = 0, kCreateExists, kCreateDiskFull, kCreateFailed, kCreateUnsupported };
    CreateResult CreateTemporaryIn(const NativeFolder& folder, const std::string& name);
    // Creates a file without a name in the folder (O_TMPFILE, owner-only), for reading and
    // writing, that NativeFolder::Link names once it is whole: a crash or a kill leaves nothing.
    // kCreateUnsupported where the system or its file system has no such files (Windows, vfat,
    // exFAT, no /proc to name it through); the caller then makes a named one.
    CreateResult CreateUnnamed(const NativeFolder& folder);
    // Opens another handle of this process's on the same file (a descriptor the caller passes
    // in), with the access the caller's has, sharing its position; the caller's handle stays
    // open. False when it is not a regular file.
    bool OpenDuplicate(intptr_t handle);

    bool IsOpen() const;
    size_t Read(uint8_t* data, size_t n);  // up to n bytes, 0 at the end
    void Write(const uint8_t* data, size_t n);
    void Seek(uint64_t offset);
    uint64_t Size();
    bool IsRegularFile();
    int64_t ModifiedTime();  // seconds since 1970, UTC
    void SetModifiedTime(int64_t unixTime);
    void FlushToDisk();
    // Closes the file, reporting what the system reports then (some file systems only tell of a
    // failed write at close): 0, kLhaDiskFull or kLhaCannotWrite.
    int CloseChecked();
    // Gives this file the permission bits of another open file (POSIX; nothing on Windows).
    void CopyPermissionsFrom(NativeFile& other);
    // Which file this is: device and inode on POSIX, volume and file index on Windows.
    bool Identity(FileIdentity& id);
    void Close();

private:
    friend class NativeFolder;
#ifdef _WIN32
    void* handle_ = reinterpret_cast<void*>(-1);
#else
    int fd_ = -1;
#endif
};

bool PathExists(const std::string& path);  // anything at that name, dangling links included
// The identity of the file a name leads to (links followed); false when there is none.
bool PathIdentity(const std::string& path, FileIdentity& id);
bool IsDirectoryPath(const std::string& path);
bool MakeDirectory(const std::string& path);  // one level; true if it exists afterwards
void RemoveFile(const std::string& path);

// The bytes besides control bytes, ":", "/" and "\\" that no name of this
// system may hold: "*?\"<>|" on Windows, none elsewhere.
const char* ForbiddenNameBytes();
// The system a new member's header names: 'M' (MS-DOS, as Windows tools write) on Windows, 'U'
// (Unix) elsewhere.
uint8_t HeaderOsId();
// The bytes that start a switch on the command line: "-" and "/" on Windows, "-" elsewhere
// (where "/" starts an absolute path).
const char* SwitchStarts();
// A name the system would turn into another: on Windows one that ends in a
// dot or blank (Windows drops them) or a device name (CON, NUL, COM1...) with
// any extension; none elsewhere.
bool IsReservedSystemName(const std::string& name);
// Every byte that separates folders in a path of this system: "\\/" on
// Windows, "/" elsewhere.
const char* SystemSeparators();
// Every byte after which a path's name part starts: the separators, and on
// Windows the ":" of a drive.
const char* FolderEnds();
// A path that does not start from the current folder: "/..." here; "C:...",
// "\\..." or "/..." on Windows.
bool IsAbsoluteSystemPath(const std::string& path);
// Whether the system takes names that differ in ASCII case for one (Windows).
bool SystemNamesIgnoreCase();

// Local MS-DOS date/time (high word date, low word time) and seconds since 1970, UTC.
int64_t DosTimeToUnix(uint32_t dosTime);

// A stored name in the system's own encoding, UTF-8 everywhere: Shift-JIS names are converted.
// Names that need no change, or cannot be converted, come back as they are.
std::string NameInSystemEncoding(const std::string& stored, bool storedIsUtf8);
// The name an archive keeps for a file of this (UTF-8) name: as it is outside Windows; on
// Windows Shift-JIS, as Windows tools read it, and UTF-8 when Shift-JIS cannot hold it.
std::string StoredNameOf(const std::string& systemName);
#ifdef _WIN32
// Command lines of the entry points: the ANSI code page, and UTF-16, to UTF-8.
std::string AnsiToUtf8(const char* text);
std::string WideToUtf8(const wchar_t* text);
#endif

// Eight bytes from the system's random source (getrandom, BCryptGenRandom), for temporary names
// no one can guess; false when the source fails.
bool RandomName(uint64_t& value);

// The bytes the caller may still write on the file system that holds `folder` ("" is the current
// folder); false when the system cannot tell.
bool FreeSpace(const std::string& folder, uint64_t& bytes);

// Asks the user, in a message box owned by `owner`, whether `path` may be replaced.
// Only meaningful where there are windows; elsewhere it answers false.
bool AskReplaceFile(void* owner, const std::string& path);

}  // namespace kagiroku
