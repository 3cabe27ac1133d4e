// The about panel's line, from the version and date that the build defines.
#include "ui/win32/Version.h"

#ifndef KAGIROKU_VERSION
#define KAGIROKU_VERSION "0.0"
#endif
#ifndef KAGIROKU_RELEASE_DATE
#define KAGIROKU_RELEASE_DATE "0000.00.00"
#endif

namespace kagiroku {

std::string ReleaseLine() { return std::string("Version ") + KAGIROKU_VERSION + "   Release " + KAGIROKU_RELEASE_DATE; }

}  // namespace kagiroku
