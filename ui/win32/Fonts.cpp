// Font creation with fallbacks for systems without the Japanese Windows faces.
#include "ui/win32/Fonts.h"

#include <map>
#include <tuple>
#include <vector>

#include "engine/text/WideText.h"
#include "ui/win32/ScopedGdi.h"

namespace kagiroku {
namespace {

int CALLBACK CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return 0;
}

// Face names go to the system in UTF-16, so that a Japanese name is found on
// any code page.
bool FaceInstalled(const std::string& face) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, Wide(face).c_str(), LF_FACESIZE);
    int count = 0;
    const ScopedGetDC screen(nullptr);
    EnumFontFamiliesExW(screen, &lf, CountFace, reinterpret_cast<LPARAM>(&count), 0);
    return count > 0;
}

// Faces that stand in for the Japanese Windows faces: proportional gothic,
// fixed-pitch gothic, proportional mincho, and a Latin serif. The Japanese
// faces of other Windows versions and languages come before any Latin face,
// so that the Japanese texts show wherever the system has such a face.
const std::map<std::string, std::vector<std::string>>& Fallbacks() {
    static const std::map<std::string, std::vector<std::string>> table = {
        {"ＭＳ Ｐゴシック",
         {"IPAPGothic", "VL PGothic", "MS PGothic", "Yu Gothic UI", "Meiryo UI", "MS UI Gothic", "Yu Gothic", "Meiryo",
          "Tahoma"}},
        {"ＭＳ ゴシック", {"IPAGothic", "VL Gothic", "MS Gothic", "BIZ UDGothic", "Yu Gothic", "Courier New"}},
        {"ＭＳ Ｐ明朝", {"IPAPMincho", "IPAMincho", "MS PMincho", "Yu Mincho", "Times New Roman"}},
        {"Century", {"Century Schoolbook", "Times New Roman", "DejaVu Serif", "IPAPMincho"}},
        {"Segoe UI", {"Tahoma", "MS Shell Dlg 2", "DejaVu Sans"}},
        {"Consolas", {"Lucida Console", "Courier New", "DejaVu Sans Mono"}},
    };
    return table;
}

bool IsJapaneseFace(const std::string& face) {
    for (unsigned char c : face)
        if (c >= 0x80) return true;
    return face.rfind("IPA", 0) == 0 || face.rfind("VL ", 0) == 0;
}

FaceSet& CurrentFaces() {
    static FaceSet faces = FaceSet::Japanese;
    return faces;
}

// The face asked for in place of a layout's face under the current set.
std::string FaceInUse(const std::string& face) {
    if (CurrentFaces() != FaceSet::SystemUi) return face;
    if (face == "ＭＳ Ｐゴシック") return "Segoe UI";
    if (face == "ＭＳ ゴシック") return "Consolas";
    return face;
}

}  // namespace

void UseFaces(FaceSet set) { CurrentFaces() = set; }

FaceSet FacesInUse() { return CurrentFaces(); }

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
    const ScopedGetDC screen(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    return MulDiv(points, dpi, 72);
}

HFONT UiFontAt(const TFontLook& look, int dpi) { return UiFont(look.Face, MulDiv(look.Pixels, dpi, 96), look.Style); }

HFONT UiFont(const std::string& layoutFace, int pixels, int style) {
    const std::string face = FaceInUse(layoutFace);
    static std::map<std::tuple<std::string, int, int>, HFONT> fonts;
    auto key = std::make_tuple(face, pixels, style);
    auto found = fonts.find(key);
    if (found != fonts.end()) return found->second;
    std::string actual = ResolveFace(face);
    BYTE charset = IsJapaneseFace(face) ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
    HFONT font = CreateFontW(-pixels, 0, 0, 0, (style & fsBold) ? FW_BOLD : FW_NORMAL, FALSE,
                             (style & fsUnderline) ? TRUE : FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(actual).c_str());
    fonts[key] = font;
    return font;
}

}  // namespace kagiroku
