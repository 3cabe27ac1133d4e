// The profile functions the store reads and writes the settings file through.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace kagiroku {

// What the store calls, with names, values and paths in UTF-8 on every
// platform. Windows: the system's profile functions in their wide forms (
// ProfilePlatformWin32.cpp); elsewhere our own layer below.
uint32_t ReadProfileInt(const char* section, const char* key, int32_t defaultValue, const char* file);
// The value (or the default), at most `max` characters: UTF-16 units on
// Windows, bytes elsewhere; never a split character on Windows.
std::string ReadProfileString(const char* section, const char* key, const char* defaultText, std::size_t max,
                              const char* file);
// Sets, or with a null value removes, a key; a null key and value remove the section.
bool WriteProfileValue(const char* section, const char* key, const char* value, const char* file);
// Whether a settings file of that name is there to be read.
bool ProfileFileExists(const char* file);

}  // namespace kagiroku

#ifndef _WIN32

// Our own INI file layer with the behaviour of the Windows functions of the
// same names (ProfilePlatformPosix.cpp). Section and key names match without regard to
// ASCII letter case; values are bytes.
namespace kagiroku {

// The key's value read as an integer: optional blanks and sign, then decimal
// digits or "0x" and hexadecimal digits, up to the first other character.
// The default when the file, section or key is missing or the value is empty.
uint32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue, const char* file);
// Copies the key's value (or the default when the key is missing) into buffer,
// cut to size - 1 bytes and ended by a zero. Returns the bytes copied.
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText, char* buffer,
                                  uint32_t size, const char* file);
// Sets key to value, creating the file, section and key as needed. A null value
// removes the key; a null key and value remove the whole section. The file is
// replaced as a whole; false (and the old file untouched) when that fails or
// when a name or value cannot be kept on one line.
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file);
// ProfileFileExists: a regular file, not a link, FIFO or folder (which the
// functions above leave alone).

// Where the functions above keep their files: the file system, or, for the
// settings fuzzer, memory (the same parser and writer without a file per run).
class ProfileStorage {
public:
    enum ReadResult { Read, Missing, Unreadable };
    virtual ~ProfileStorage() = default;
    // The file's bytes; Missing when there is none, Unreadable for anything else.
    virtual ReadResult ReadFile(const std::string& path, std::string& bytes) = 0;
    // Reads the file (a missing one as no bytes) and replaces it as a whole (or creates it) with
    // what change makes of its bytes, as one save: on disk, through the file's folder opened once.
    // change returns false when there is nothing to write. False, and the old file kept, when the
    // file is unreadable or cannot be replaced.
    virtual bool UpdateFile(const std::string& path, const std::function<bool(std::string&)>& change) = 0;
    virtual bool FileExists(const std::string& path) = 0;
};

// Makes the profile functions use `storage` (nullptr: the file system) and
// returns the one used before.
ProfileStorage* UseProfileStorage(ProfileStorage* storage);

inline uint32_t ReadProfileInt(const char* section, const char* key, int32_t defaultValue, const char* file) {
    return GetPrivateProfileIntA(section, key, defaultValue, file);
}

inline std::string ReadProfileString(const char* section, const char* key, const char* defaultText, std::size_t max,
                                     const char* file) {
    std::string buffer(max + 1, '\0');
    const uint32_t got =
        GetPrivateProfileStringA(section, key, defaultText, &buffer[0], static_cast<uint32_t>(buffer.size()), file);
    // The value is a C string: a NUL byte in the file ends it, as the writer
    // could never write it back.
    buffer.resize(std::min<std::size_t>(got, std::strlen(buffer.c_str())));
    return buffer;
}

inline bool WriteProfileValue(const char* section, const char* key, const char* value, const char* file) {
    return WritePrivateProfileStringA(section, key, value, file);
}

}  // namespace kagiroku
#endif
