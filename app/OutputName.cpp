// Output-name rule: the suggested container name for a source file.
#include "app/OutputName.h"

#include <algorithm>

#include "engine/files/FileNames.h"

namespace kagiroku {

// Bytes of the UTF-8 sequence that starts at text[at]; never past the end.
static std::size_t CharacterBytes(const std::string& text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    std::size_t n = 1;
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    return std::min(n, text.size() - at);
}

std::string MakeOutputName(const std::string& source, bool makeExecutable) {
    if (ExtractFileName(source).empty()) return std::string();
    std::string ext = ExtractFileExt(source);
    if (makeExecutable) {
        ext = ".exe";
    } else if (ext.size() >= 3) {
        // The whole first character after the dot gives way to "&", so a
        // double-byte character is never split.
        ext.replace(1, CharacterBytes(ext, 1), "&");
    } else {
        ext = ".&";
    }
    return ChangeFileExt(source, ext);
}

}  // namespace kagiroku
