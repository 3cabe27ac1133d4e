// File-name rules: directory, name and extension parts, and when two names are the same.
#pragma once

#include <cstdint>
#include <string>

namespace kagiroku {

// Paths are UTF-8 on every platform (Windows converts them to UTF-16 at its
// wide calls). Windows: the directory part ends at the last "\" or ":".
// Linux: "/" is the only separator. UTF-8 never hides an ASCII byte inside a
// character, so the scans go byte by byte.

// Index just past the last separator (0 when there is none).
std::size_t NameStart(const std::string& path);
// The directory part, up to and including the last separator ("" if none).
std::string ExtractFilePath(const std::string& path);
// The name part after the last separator.
std::string ExtractFileName(const std::string& path);
// name inside folder: a separator between them unless folder ends in one (or
// is a drive, "C:").
std::string InFolder(const std::string& folder, const std::string& name);
// Where a container's file is restored: targetPath when given, otherwise
// under the stored name in folder, or beside the container without a folder.
std::string RestoredPath(const std::string& container, const std::string& targetPath, const std::string& folder,
                         const std::string& storedName);
// From the last "." after the last separator, dot included ("" if none).
std::string ExtractFileExt(const std::string& path);
// Replaces the extension, or appends ext when the name has none.
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// Resolves path against the current folder to a full path (lexically: "." and
// ".." are folded, links are not followed, the file need not exist).
std::string ExpandFileName(const std::string& path);
// ASCII letters lower-cased, every other byte kept.
std::string LowerAscii(const std::string& text);
// Same name: the expanded forms are equal after ASCII lower-casing.
bool SameFileName(const std::string& a, const std::string& b);
// Extensions compared after ASCII lower-casing (".EXE" matches ".exe").
bool SameExtension(const std::string& a, const std::string& b);
// Same file: SameFileName on Windows (exact expanded names on Linux), or both
// exist and are one file on disk (same volume and file index; same device and
// inode), which also catches links and short names.
bool SameFile(const std::string& a, const std::string& b);
// True when anything at all has that name (a file, folder, link or device).
bool NameTaken(const std::string& path);
// True when a file (not a folder) of that name exists.
bool FileExists(const std::string& path);
// The size and the last-write time of a file, local time as
// "YYYY/MM/DD HH:MM:SS"; false when there is no file of that name.
bool FileStamp(const std::string& path, int64_t& size, std::string& modified);
// Full path of the running program ("" if it cannot be found).
std::string ProgramPath();

// A name in the program's text (UTF-8) that may be created in a folder: not
// empty, "." or "..", no "\", "/", ":" or control character, and on Windows
// neither a reserved device name nor only dots and blanks.
bool IsSafeSystemName(const std::string& name);

}  // namespace kagiroku
