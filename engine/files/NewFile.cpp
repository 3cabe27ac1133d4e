// What new files share on every system: their fresh temporary names.
#include "engine/files/NewFile.h"

#include <cstdint>
#include <cstdio>

#include "engine/core/Random.h"
#include "engine/files/FileNames.h"

namespace kagiroku {

namespace {

// The longest file name (one path component) in bytes that Linux takes; on
// Windows 255 UTF-16 units, which 255 bytes of UTF-8 never exceed.
constexpr std::size_t MaxNameBytes = 255;

}  // namespace

std::string FreshTempName(const std::string& finalName) {
    uint32_t value[2];
    RandomBytes(value, sizeof value);
    char digits[24];
    std::snprintf(digits, sizeof digits, "~%08x%08x.~@@", static_cast<unsigned>(value[0]),
                  static_cast<unsigned>(value[1]));
    const std::string suffix = digits;
    std::string stem = ExtractFileName(ChangeFileExt(finalName, ""));
    if (stem.size() + suffix.size() > MaxNameBytes) {
        // Cut at a character's start.
        std::size_t keep = MaxNameBytes - suffix.size();
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
            --keep;
        stem.resize(keep);
    }
    return stem + suffix;
}

std::string Folder::PathOf(const std::string& name) const {
    if (path_.empty()) return name;
    return InFolder(path_, name);
}

}  // namespace kagiroku
