// The operating system's file calls beneath BinaryFile and the run steps' own folder work.
#pragma once

#include <cstdint>
#include <string>

namespace kagiroku {
namespace os {

// A descriptor (POSIX) or a HANDLE (Windows). Every call raises IoError.
using Handle = std::intptr_t;
constexpr Handle NoHandle = -1;

Handle OpenRead(const std::string& path);
// OpenRead, but a symbolic link at the name is refused, never followed
// (POSIX; Windows opens as OpenRead).
Handle OpenReadNoFollow(const std::string& path);
// Another handle of this process's on the file open as h, with h's access
// (dup, DuplicateHandle). It shares h's file position.
Handle Duplicate(Handle h);
// A path that opens the file or folder behind h again, whatever became of its
// name since (Linux: /proc/self/fd/N); "" where the system has none.
std::string ReopenPath(Handle h);
Handle Create(const std::string& path);
// Creates a new file for writing and reading, exclusively: an existing name
// (a link or special file included) raises IoError(IoFileExists) and is left
// alone. POSIX: owner-only (0600), never through a symbolic link.
Handle CreateNew(const std::string& path);
// Pushes what was written to the disk (fsync, FlushFileBuffers).
void Sync(Handle h);
// Up to count bytes at the current offset; 0 at the end of the file.
int32_t ReadSome(Handle h, void* buffer, int32_t count);
void WriteAll(Handle h, const void* buffer, int32_t count);
// Writes count bytes at offset, whatever the current offset (which it may move
// on Windows); several threads may write one file so at once.
void WriteAllAt(Handle h, const void* buffer, int32_t count, int64_t offset);
void SeekTo(Handle h, int64_t offset);
int64_t FileSize(Handle h);
// Closes; returns 0, or the IoError code of the system's failure.
int32_t CloseFile(Handle h);

// What tells one file from another and shows that it changed: the file itself
// (device and inode; volume serial and file index), its size and the time of
// its last write (as finely as the system keeps it).
struct FileState {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    int64_t size = -1;
    int64_t modified = 0;
};
// The state of an open file; false when the system cannot tell.
bool StateOf(Handle h, FileState& state);
// Whether path leads (links followed) to the very file open as h.
bool IsFileAt(Handle h, const std::string& path);

enum class RemoveResult {
    Removed,
    Replaced,  // the name leads to another file than `expected` (or to none)
    Changed,   // the same file, but its size or last write changed
    Failed,    // the system refused to delete it
};
// Deletes the file at path only when it is still the file `expected` was
// taken from, unchanged. folder: path's folder, opened at the run's start.
// Windows checks and deletes through one handle; POSIX moves the name aside
// and checks and deletes it there, every step relative to folder.
RemoveResult RemoveIfUnchanged(Handle folder, const std::string& path, const FileState& expected);

// The separator this system puts between a folder and a name ('\\' on
// Windows, '/' elsewhere).
char PathSeparator();
// Every byte that ends a folder part of a path: "\\:" on Windows, "/" elsewhere.
const char* PathDelimiters();
// A name the system would not keep as a plain file of that name: on Windows
// a device name (CON, NUL, COM1...) with any extension, or a name of dots and
// blanks only; nothing elsewhere.
bool IsReservedName(const std::string& name);
// Whether a file name (UTF-8) is longer than this system keeps: 255 UTF-16
// units on Windows (a character beyond U+FFFF takes two), 255 bytes elsewhere.
bool NameTooLong(const std::string& name);

}  // namespace os
}  // namespace kagiroku
