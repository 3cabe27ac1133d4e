// Our INI file layer for platforms without the Windows profile functions.
//
// The file is kept as its lines, byte for byte: lines the layer does not
// understand (comments, blank lines, text before the first section, keys of
// other programs) come back unchanged after a write. A line is
//   [name]        a section header (blanks around the name are ignored)
//   name=value    a key of the section above it (blanks around both ignored)
//   ;anything     a comment
// Names match without regard to ASCII letter case; the first section and the
// first key of a name win. Lines that a write adds use the file's own line
// break ("\r\n" or "\n"). A write replaces the whole file through a new
// file beside it, so a failed write leaves the old file as it was. Only a
// regular file is read or replaced: a symbolic link, a FIFO or a folder at the
// file's name reads as unreadable (every value its default) and is left alone.
#include "settings/ProfilePlatform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/IoError.h"
#include "engine/files/FileNames.h"
#include "engine/files/NewFile.h"

namespace kagiroku {
namespace {

struct Line {
    std::string text;  // without its line break
    std::string end;   // "\r\n", "\n", or "" for a last line without one
};

struct IniFile {
    std::vector<Line> lines;
    std::string lineBreak = "\n";
};

constexpr std::size_t None = static_cast<std::size_t>(-1);

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Parsing works on views of the file's bytes, so that a read allocates nothing per line.
std::string_view Trim(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

bool ParseHeader(std::string_view text, std::string_view& name) {
    std::string_view line = Trim(text);
    std::size_t close = line.find(']');
    if (line.empty() || line[0] != '[' || close == std::string_view::npos) return false;
    name = Trim(line.substr(1, close - 1));
    return true;
}

bool ParseKey(std::string_view text, std::string_view& name, std::string_view& value) {
    std::string_view line = Trim(text);
    std::size_t equals = line.find('=');
    if (line.empty() || line[0] == ';' || line[0] == '[' || equals == std::string_view::npos) return false;
    name = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    return !name.empty();
}

// The next line of bytes from `at` on, without its line break; false at the end.
bool NextLine(std::string_view bytes, std::size_t& at, std::string_view& line) {
    if (at >= bytes.size()) return false;
    std::size_t newline = bytes.find('\n', at);
    std::size_t stop = newline == std::string_view::npos ? bytes.size() : newline;
    std::size_t textEnd = (stop > at && bytes[stop - 1] == '\r') ? stop - 1 : stop;
    line = bytes.substr(at, textEnd - at);
    at = newline == std::string_view::npos ? bytes.size() : newline + 1;
    return true;
}

void SplitLines(const std::string& bytes, IniFile& ini) {
    std::size_t start = 0;
    std::string_view text;
    while (NextLine(bytes, start, text)) {
        const std::size_t textEnd = static_cast<std::size_t>(text.data() - bytes.data()) + text.size();
        ini.lines.push_back({std::string(text), bytes.substr(textEnd, start - textEnd)});
    }
    if (!ini.lines.empty() && ini.lines.front().end == "\r\n") ini.lineBreak = "\r\n";
}

// Reads only a regular file: a link at the name is not followed and a FIFO is never waited on;
// either makes the file unreadable, so that a write leaves it alone too. `at`: the folder the
// name is in (AT_FDCWD: a path); info: the file's.
ProfileStorage::ReadResult ReadFromDisk(int at, const std::string& name, std::string& bytes, struct stat& info) {
    int fd = ::openat(at, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? ProfileStorage::Missing : ProfileStorage::Unreadable;
    bool failed = ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode);
    char buffer[4096];
    while (!failed) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return failed ? ProfileStorage::Unreadable : ProfileStorage::Read;
}

std::string JoinLines(const IniFile& ini) {
    std::string bytes;
    for (const Line& line : ini.lines)
        bytes += line.text + line.end;
    return bytes;
}

// Index of the header of the first section called name at or after from.
std::size_t FindSection(const IniFile& ini, const std::string& name, std::size_t from = 0) {
    std::string_view header;
    for (std::size_t i = from; i < ini.lines.size(); ++i)
        if (ParseHeader(ini.lines[i].text, header) && SameName(header, name)) return i;
    return None;
}

// Index one past the last line of the section whose header is at header.
std::size_t SectionEnd(const IniFile& ini, std::size_t header) {
    std::string_view name;
    std::size_t i = header + 1;
    while (i < ini.lines.size() && !ParseHeader(ini.lines[i].text, name))
        ++i;
    return i;
}

std::size_t FindKey(const IniFile& ini, std::size_t header, const std::string& key) {
    std::string_view name, text;
    std::size_t end = SectionEnd(ini, header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (ParseKey(ini.lines[i].text, name, text) && SameName(name, key)) return i;
    return None;
}

void AddLine(IniFile& ini, std::size_t at, const std::string& text) {
    // A line before the new one that ends the file without a line feed gets one.
    if (at > 0 && (ini.lines[at - 1].end.empty() || ini.lines[at - 1].end.back() != '\n'))
        ini.lines[at - 1].end = ini.lineBreak;
    ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at), Line{text, ini.lineBreak});
}

void SetKey(IniFile& ini, const std::string& section, const std::string& key, const std::string& value) {
    std::size_t header = FindSection(ini, section);
    if (header == None) {
        AddLine(ini, ini.lines.size(), "[" + section + "]");
        AddLine(ini, ini.lines.size(), key + "=" + value);
        return;
    }
    std::string_view name, old;
    std::size_t at = FindKey(ini, header, key);
    if (at != None) {
        ParseKey(ini.lines[at].text, name, old);
        ini.lines[at].text = std::string(name) + "=" + value;
        return;
    }
    // A new key goes after the section's last non-blank line, before any blank
    // lines that separate it from the next section.
    std::size_t end = SectionEnd(ini, header);
    while (end > header + 1 && Trim(ini.lines[end - 1].text).empty())
        --end;
    AddLine(ini, end, key + "=" + value);
}

bool RemoveKey(IniFile& ini, const std::string& section, const std::string& key) {
    std::size_t header = FindSection(ini, section);
    std::size_t at = header == None ? None : FindKey(ini, header, key);
    if (at == None) return false;
    ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

// Removes every section of that name: its header and all lines up to the next header.
bool RemoveSection(IniFile& ini, const std::string& section) {
    bool removed = false;
    std::size_t header;
    while ((header = FindSection(ini, section)) != None) {
        auto first = ini.lines.begin() + static_cast<std::ptrdiff_t>(header);
        ini.lines.erase(first, ini.lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(ini, header)));
        removed = true;
    }
    return removed;
}

// Reads the file and writes what change makes of its bytes to a new file in
// its folder (without a name until it is whole, where the file system has such
// files: NewFile), flushes it to disk and renames it over the file: the whole
// save goes through the folder opened once at its start, so that the folder
// swapped meanwhile redirects nothing. An existing file keeps its permissions
// (a new one is owner-only); a read-only one is not replaced, nor anything
// that is no regular file.
bool UpdateOnDisk(const std::string& path, const std::function<bool(std::string&)>& change) {
    try {
        const Folder folder(ExtractFilePath(path));
        const std::string name = ExtractFileName(path);
        const int at = static_cast<int>(folder.Handle());
        std::string bytes;
        struct stat info;
        const ProfileStorage::ReadResult read = ReadFromDisk(at, name, bytes, info);
        if (read == ProfileStorage::Unreadable) return false;
        if (!change(bytes)) return true;
        const bool exists = read == ProfileStorage::Read;
        if (exists && ::faccessat(at, name.c_str(), W_OK, 0) != 0) return false;
        NewFile file(folder, name);
        if (exists && ::fchmod(static_cast<int>(file.File().Handle()), info.st_mode & 07777) != 0) return false;
        file.File().Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        file.Commit(true);
        return true;
    } catch (const IoError&) {
        return false;
    }
}

class DiskStorage : public ProfileStorage {
public:
    ReadResult ReadFile(const std::string& path, std::string& bytes) override {
        struct stat info;
        return ReadFromDisk(AT_FDCWD, path, bytes, info);
    }
    bool UpdateFile(const std::string& path, const std::function<bool(std::string&)>& change) override {
        return UpdateOnDisk(path, change);
    }
    bool FileExists(const std::string& path) override {
        struct stat info;
        return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
};

ProfileStorage*& ChosenStorage() {
    static ProfileStorage* chosen = nullptr;
    return chosen;
}

ProfileStorage& Storage() {
    static DiskStorage disk;
    return ChosenStorage() != nullptr ? *ChosenStorage() : disk;
}

bool HasLineBreak(const char* text) { return text != nullptr && std::strpbrk(text, "\r\n") != nullptr; }

// Names and values that the line format can hold.
bool Storable(const char* section, const char* key, const char* value) {
    if (section == nullptr || *section == '\0' || std::strchr(section, ']') != nullptr) return false;
    if (key != nullptr && (*key == '\0' || std::strchr(key, '=') != nullptr)) return false;
    return !HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value);
}

// The value of the first key of that name in the first section of that name,
// straight from the file's bytes.
bool FindValue(const char* file, const char* section, const char* key, std::string& value) {
    if (file == nullptr || section == nullptr || key == nullptr) return false;
    std::string bytes;
    if (Storage().ReadFile(file, bytes) != ProfileStorage::Read) return false;
    std::size_t at = 0;
    std::string_view line, name, text;
    bool inSection = false;
    while (NextLine(bytes, at, line)) {
        if (ParseHeader(line, name)) {
            if (inSection) return false;  // only the first section of the name is searched
            inSection = SameName(name, section);
        } else if (inSection && ParseKey(line, name, text) && SameName(name, key)) {
            value.assign(text);
            return true;
        }
    }
    return false;
}

}  // namespace

ProfileStorage* UseProfileStorage(ProfileStorage* storage) {
    ProfileStorage* previous = ChosenStorage();
    ChosenStorage() = storage;
    return previous;
}

bool ProfileFileExists(const char* file) { return file != nullptr && Storage().FileExists(file); }

uint32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue, const char* file) {
    std::string text;
    if (!FindValue(file, section, key, text) || text.empty()) return static_cast<uint32_t>(defaultValue);
    const char* p = text.c_str();
    while (*p != '\0' && static_cast<unsigned char>(*p) <= ' ')
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint32_t base = 10, value = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    for (;; ++p) {
        uint32_t digit;
        if (*p >= '0' && *p <= '9')
            digit = static_cast<uint32_t>(*p - '0');
        else if (base == 16 && FoldAscii(*p) >= 'a' && FoldAscii(*p) <= 'f')
            digit = static_cast<uint32_t>(FoldAscii(*p) - 'a' + 10);
        else
            break;
        value = value * base + digit;  // wraps modulo 2^32, as the Windows function does
    }
    return negative ? 0u - value : value;
}

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText, char* buffer,
                                  uint32_t size, const char* file) {
    if (buffer == nullptr || size == 0) return 0;
    std::string text;
    if (!FindValue(file, section, key, text)) text = defaultText != nullptr ? defaultText : "";
    std::size_t count = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<uint32_t>(count);
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file) {
    if (file == nullptr || !Storable(section, key, value)) return false;
    return Storage().UpdateFile(file, [&](std::string& bytes) {
        IniFile ini;
        SplitLines(bytes, ini);
        bool changed = true;
        if (key == nullptr)
            changed = RemoveSection(ini, section);
        else if (value == nullptr)
            changed = RemoveKey(ini, section, key);
        else
            SetKey(ini, section, key, value);
        if (changed) bytes = JoinLines(ini);
        return changed;
    });
}

}  // namespace kagiroku
