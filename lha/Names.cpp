// Path and member-name rules. Paths on the system are UTF-8 (Windows converts them at its wide
// calls). Stored names are bytes: Shift-JIS from Windows tools, UTF-8 from others. A name that is
// not valid UTF-8 is scanned as Shift-JIS, so that a trail byte 0x5C is never taken for "\"; a
// valid UTF-8 name never holds such a trail byte.
#include "lha/Names.h"

#include <cstring>
#include <vector>

#include "lha/LhaResult.h"
#include "lha/LhaPlatform.h"

namespace kagiroku {
namespace {

constexpr size_t kMaxNameBytes = 255;

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// A Shift-JIS double-byte character at i. A lead byte before a byte that cannot
// follow it is no pair, so that it never hides a zero, a control byte or "/".
bool IsPairAt(const std::string& s, size_t i) {
    return i + 1 < s.size() && IsLeadByte(static_cast<unsigned char>(s[i])) &&
           IsTrailByte(static_cast<unsigned char>(s[i + 1]));
}

bool IsValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Splits at "\", "/" and 0xFF, stepping over Shift-JIS pairs when the name is no UTF-8.
std::vector<std::string> StoredComponents(const std::string& path) {
    const bool pairs = !IsValidUtf8(path);
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (pairs && IsPairAt(path, i)) {
            parts.back() += path.substr(i++, 2);
        } else if (c == '\\' || c == '/' || c == 0xFF) {
            parts.emplace_back();
        } else {
            parts.back() += static_cast<char>(c);
        }
    }
    return parts;
}

bool HasForbiddenByte(const std::string& name) {
    const bool pairs = !IsValidUtf8(name);
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (pairs && IsPairAt(name, i)) {
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F || c == ':' || c == '/' || c == '\\') return true;
        if (std::strchr(ForbiddenNameBytes(), c) != nullptr) return true;
    }
    return false;
}

bool IsUnsafeComponent(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || HasForbiddenByte(name)) return true;
    return IsReservedSystemName(name);
}

}  // namespace

bool IsSystemSeparator(char c) { return c != '\0' && std::strchr(SystemSeparators(), c) != nullptr; }

bool EndsWithFolderMark(const std::string& path) {
    if (path.empty()) return false;
    const char last = path.back();
    if (last == '/') return true;
    // System paths are UTF-8 on every system, which hides no "\\" inside a character.
    return last == '\\';
}

bool IsAbsolutePath(const std::string& path) { return IsAbsoluteSystemPath(path); }

std::string FolderPart(const std::string& path) {
    size_t cut = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\0' && std::strchr(FolderEnds(), path[i]) != nullptr) cut = i + 1;
    }
    return path.substr(0, cut);
}

std::string NamePart(const std::string& path) { return path.substr(FolderPart(path).size()); }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    std::string joined = folder;
    // A "\\" that ends the folder is no separator here: it becomes one.
    if (!IsSystemSeparator('\\') && joined.back() == '\\') joined.back() = '/';
    if (!EndsWithFolderMark(joined)) joined += IsSystemSeparator('\\') ? '\\' : '/';
    return joined + name;
}

bool SameMemberName(const std::string& a, const std::string& b) {
    if (!SystemNamesIgnoreCase()) return a == b;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string SystemNameOf(const std::string& stored) { return NameInSystemEncoding(stored, IsValidUtf8(stored)); }

int ExtractionName(const MemberHeader& h, std::string& name) {
    // A path that climbs out of its folder or starts at a root marks a hostile archive: refused
    // as a whole rather than silently flattened.
    for (const std::string* stored : {&h.directory, &h.name}) {
        const std::vector<std::string> parts = StoredComponents(*stored);
        if (stored->find(':') != std::string::npos) return kLhaUnsafeName;
        if (parts.size() > 1 && parts.front().empty()) return kLhaUnsafeName;
        for (const std::string& part : parts)
            if (part == "..") return kLhaUnsafeName;
    }
    name = NameInSystemEncoding(StoredComponents(h.name).back(), IsValidUtf8(h.name));
    if (name.size() > kMaxNameBytes) return kLhaLongFileName;
    return IsUnsafeComponent(name) ? kLhaUnsafeName : kLhaOk;
}

}  // namespace kagiroku
