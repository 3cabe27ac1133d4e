// File-name rules shared by both platforms: parts of a name, extensions, sameness, names safe to create.
#include "engine/files/FileNames.h"

#include <cstring>

#include "engine/files/FilePlatform.h"

namespace kagiroku {

// UTF-8 never hides an ASCII byte inside a character, so the last separator
// byte ends the directory part.
std::size_t NameStart(const std::string& path) {
    const std::size_t separator = path.find_last_of(os::PathDelimiters());
    return separator == std::string::npos ? 0 : separator + 1;
}

std::string ExtractFilePath(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string InFolder(const std::string& folder, const std::string& name) {
    return NameStart(folder) == folder.size() ? folder + name : folder + "/" + name;
}

std::string RestoredPath(const std::string& container, const std::string& targetPath, const std::string& folder,
                         const std::string& storedName) {
    if (!targetPath.empty()) return targetPath;
    return InFolder(folder.empty() ? ExtractFilePath(container) : folder, storedName);
}

namespace {

// Index of the extension's dot, or npos. A dot is never a trail byte.
std::size_t ExtensionStart(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < NameStart(path)) return std::string::npos;
    return dot;
}

}  // namespace

std::string ExtractFileExt(const std::string& path) {
    const std::size_t dot = ExtensionStart(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    const std::size_t dot = ExtensionStart(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

std::string LowerAscii(const std::string& text) {
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool SameFileName(const std::string& a, const std::string& b) {
    return LowerAscii(ExpandFileName(a)) == LowerAscii(ExpandFileName(b));
}

bool SameExtension(const std::string& a, const std::string& b) { return LowerAscii(a) == LowerAscii(b); }

namespace {

bool HasControl(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

bool IsSafeSystemName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (HasControl(name) || name.find_first_of("\\/:") != std::string::npos) return false;
    return !os::IsReservedName(name);
}

}  // namespace kagiroku
