// Fonts by face name, with a Japanese fallback where the named face is missing.
#pragma once

#include <windows.h>

#include <string>

namespace kagiroku {

enum FontStyle : int { fsNone = 0, fsBold = 1, fsUnderline = 2 };

// The faces the window asks for. Japanese: the faces the layout names, with
// their fallbacks. SystemUi (the English window): the system's UI face in
// place of the Japanese gothic faces (Segoe UI, else Tahoma, else
// MS Shell Dlg 2) and a Latin fixed-pitch face for the fixed-pitch one, so
// that a backslash shows as one, not as a yen sign. Set before the window is
// made and again when its language changes.
enum class FaceSet { Japanese, SystemUi };
void UseFaces(FaceSet set);
FaceSet FacesInUse();

// A font of the given face and character height in pixels (the height
// without internal leading, as a negative LOGFONT height). Fonts are made
// once per (face, height, style) and live as long as the program.
HFONT UiFont(const std::string& face, int pixels, int style = fsNone);

// A font as the layout names it: its height in pixels at 96 dpi.
struct TFontLook {
    std::string Face;
    int Pixels = 0;
    int Style = fsNone;
};

// The font of the look at a resolution (dots per inch).
HFONT UiFontAt(const TFontLook& look, int dpi);

// Points to pixels at the screen's resolution.
int PointsToPixels(int points);

// The face that UiFont actually asks for: the named face when the system has
// it, otherwise the first installed face of its fallback list.
std::string ResolveFace(const std::string& face);

}  // namespace kagiroku
