// Font creation with fallbacks for systems without the Japanese Windows faces.
#include "ui/win32/Fonts.h"

#include <map>
#include <tuple>
#include <vector>

namespace kagiroku {
namespace {

int CALLBACK CountFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return 0;
}

bool FaceInstalled(const std::string& face) {
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    int count = 0;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExA(dc, &lf, CountFace, reinterpret_cast<LPARAM>(&count), 0);
    ReleaseDC(nullptr, dc);
    return count > 0;
}

// Faces that stand in for the Windows faces: proportional gothic, fixed-pitch
// gothic, proportional mincho, and a Latin serif.
const std::map<std::string, std::vector<std::string>>& Fallbacks() {
    static const std::map<std::string, std::vector<std::string>> table = {
        {"ＭＳ Ｐゴシック", {"IPAPGothic", "VL PGothic", "MS UI Gothic", "Meiryo UI", "Tahoma"}},
        {"ＭＳ ゴシック", {"IPAGothic", "VL Gothic", "MS Gothic", "Courier New"}},
        {"ＭＳ Ｐ明朝", {"IPAPMincho", "IPAMincho", "MS PMincho", "Times New Roman"}},
        {"Century", {"Century Schoolbook", "Times New Roman", "DejaVu Serif", "IPAPMincho"}},
    };
    return table;
}

bool IsJapaneseFace(const std::string& face) {
    for (unsigned char c : face)
        if (c >= 0x80) return true;
    return face.rfind("IPA", 0) == 0 || face.rfind("VL ", 0) == 0;
}

}  // namespace

std::string ResolveFace(const std::string& face) {
    static std::map<std::string, std::string> resolved;
    auto known = resolved.find(face);
    if (known != resolved.end()) return known->second;
    std::string result = face;
    if (!FaceInstalled(face)) {
        auto list = Fallbacks().find(face);
        if (list != Fallbacks().end())
            for (const std::string& candidate : list->second)
                if (FaceInstalled(candidate)) {
                    result = candidate;
                    break;
                }
    }
    resolved[face] = result;
    return result;
}

int PointsToPixels(int points) {
    HDC dc = GetDC(nullptr);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return MulDiv(points, dpi, 72);
}

HFONT UiFont(const std::string& face, int pixels, int style) {
    static std::map<std::tuple<std::string, int, int>, HFONT> fonts;
    auto key = std::make_tuple(face, pixels, style);
    auto found = fonts.find(key);
    if (found != fonts.end()) return found->second;
    std::string actual = ResolveFace(face);
    BYTE charset = IsJapaneseFace(face) ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
    HFONT font = CreateFontA(-pixels, 0, 0, 0, (style & fsBold) ? FW_BOLD : FW_NORMAL, FALSE,
                             (style & fsUnderline) ? TRUE : FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             actual.c_str());
    fonts[key] = font;
    return font;
}

}  // namespace kagiroku
