// The settings file on Windows: the system's profile functions in their wide forms, on a
// file kept in UTF-16 so that names outside any code page survive.
//
// The profile functions keep a file in Unicode when it starts with the UTF-16
// byte-order mark, and in the ANSI code page otherwise. So the store makes
// sure of the mark before it touches a file:
//   - a new file is created holding only the mark, before the first write;
//   - a file without it (written by an earlier version: Shift-JIS, or the
//     ANSI code page of its system) is converted once, as a whole, the first
//     time it is read or written: its text is decoded (UTF-8 after its own
//     mark, else Shift-JIS when it is valid Shift-JIS, else the ANSI code
//     page) and written to a new file beside it that replaces it by rename.
// When the conversion cannot be done (a read-only folder), the file is read as
// the system reads it.
#include <windows.h>

#include <string>
#include <vector>

#include "engine/text/WideText.h"
#include "settings/ProfilePlatform.h"

namespace kagiroku {
namespace {

const char ByteOrderMark[2] = {'\xFF', '\xFE'};

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return h_; }
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

enum class FileState { Missing, Unicode, Other, Unreadable };

// Reads the whole file when it has no mark (a settings file is small).
FileState ReadState(const std::wstring& path, std::string& bytes) {
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileState::Missing
                                                                              : FileState::Unreadable;
    }
    bytes.clear();
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    if (bytes.size() >= 2 && bytes.compare(0, 2, ByteOrderMark, 2) == 0) return FileState::Unicode;
    return FileState::Other;
}

bool Decode(UINT codePage, DWORD flags, const std::string& bytes, std::wstring& text) {
    text.clear();
    if (bytes.empty()) return true;
    const int n = static_cast<int>(bytes.size());
    const int wide = MultiByteToWideChar(codePage, flags, bytes.data(), n, nullptr, 0);
    if (wide <= 0) return false;
    text.assign(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), n, &text[0], wide);
    return true;
}

// The text of a file written without the mark.
std::wstring DecodeOldFile(const std::string& bytes) {
    std::wstring text;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return Wide(bytes.substr(3));
    if (Decode(932, MB_ERR_INVALID_CHARS, bytes, text)) return text;
    Decode(CP_ACP, 0, bytes, text);
    return text;
}

bool WriteAll(HANDLE file, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD put = 0;
        if (!WriteFile(file, p, static_cast<DWORD>(size), &put, nullptr) || put == 0) return false;
        p += put;
        size -= put;
    }
    return true;
}

// Writes the mark and the text to a new file beside `path` and renames it
// onto `path` (replacing it only when replace is set).
bool WriteUnicodeFile(const std::wstring& path, const std::wstring& text, bool replace) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring temp =
            path + L".~" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(attempt);
        HANDLE created =
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return false;
        }
        bool ok;
        {
            Handle file(created);
            ok = WriteAll(file.Get(), ByteOrderMark, sizeof ByteOrderMark) &&
                 WriteAll(file.Get(), text.data(), text.size() * sizeof(wchar_t)) && FlushFileBuffers(file.Get());
        }
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (ok && MoveFileExW(temp.c_str(), path.c_str(), flags)) return true;
        DeleteFileW(temp.c_str());
        return false;
    }
    return false;
}

// Makes the file one that the profile functions keep in Unicode; creates it
// (holding only the mark) when create is set. False when it could not.
bool MakeUnicode(const std::wstring& path, bool create) {
    std::string bytes;
    switch (ReadState(path, bytes)) {
    case FileState::Unicode: return true;
    case FileState::Unreadable: return false;
    case FileState::Missing: return create && WriteUnicodeFile(path, std::wstring(), false);
    case FileState::Other: return WriteUnicodeFile(path, DecodeOldFile(bytes), true);
    }
    return false;
}

}  // namespace

uint32_t ReadProfileInt(const char* section, const char* key, int32_t defaultValue, const char* file) {
    const std::wstring path = Wide(file);
    MakeUnicode(path, false);
    return GetPrivateProfileIntW(Wide(section).c_str(), Wide(key).c_str(), defaultValue, path.c_str());
}

std::string ReadProfileString(const char* section, const char* key, const char* defaultText, std::size_t max,
                              const char* file) {
    const std::wstring path = Wide(file);
    MakeUnicode(path, false);
    std::vector<wchar_t> buffer(max + 1, L'\0');
    DWORD got = GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(defaultText).c_str(),
                                         buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
    // A NUL in the file ends the value, as the writer could never write it back.
    for (DWORD i = 0; i < got; ++i) {
        if (buffer[i] == L'\0') got = i;
    }
    // A cut that fell between the two halves of a surrogate pair drops the first.
    if (got > 0 && got == max && buffer[got - 1] >= 0xD800 && buffer[got - 1] <= 0xDBFF) --got;
    return Narrow(buffer.data(), got);
}

bool WriteProfileValue(const char* section, const char* key, const char* value, const char* file) {
    const std::wstring path = Wide(file);
    // Removing creates nothing.
    MakeUnicode(path, value != nullptr);
    const std::wstring keyText = key ? Wide(key) : std::wstring();
    const std::wstring valueText = value ? Wide(value) : std::wstring();
    return WritePrivateProfileStringW(Wide(section).c_str(), key ? keyText.c_str() : nullptr,
                                      value ? valueText.c_str() : nullptr, path.c_str()) != 0;
}

bool ProfileFileExists(const char* file) {
    const DWORD attributes = GetFileAttributesW(Wide(file).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace kagiroku
