// version_info FILE: prints the version information of a Windows file as the
// release test compares it, read through the system's own version API:
//   FILEVERSION a.b.c.d, PRODUCTVERSION a.b.c.d, FILETYPE app|dll|other,
//   then Name=value for each text of the Japanese block (041104B0).
// A DLL is also loaded and, when it exports UnlhaGetVersion, that is called and
// printed (UnlhaGetVersion=n), so that a stripped library is seen to work.
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

const char* const Names[] = {"CompanyName",    "FileDescription",  "FileVersion", "InternalName",
                             "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion"};

void PrintNumbers(const char* label, DWORD high, DWORD low) {
    std::printf("%s %u.%u.%u.%u\n", label, unsigned{HIWORD(high)}, unsigned{LOWORD(high)}, unsigned{HIWORD(low)},
                unsigned{LOWORD(low)});
}

const char* TypeName(DWORD type) { return type == VFT_APP ? "app" : type == VFT_DLL ? "dll" : "other"; }

void CallLibrary(const char* path) {
    HMODULE library = LoadLibraryA(path);
    if (!library) {
        std::printf("LoadLibrary failed\n");
        return;
    }
    using VersionProc = int(WINAPI*)();
    auto proc = reinterpret_cast<VersionProc>(reinterpret_cast<void*>(GetProcAddress(library, "UnlhaGetVersion")));
    if (proc) std::printf("UnlhaGetVersion=%d\n", proc());
    FreeLibrary(library);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: version_info FILE\n");
        return 2;
    }
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(argv[1], &handle);
    if (size == 0) {
        std::printf("no version information\n");
        return 1;
    }
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(argv[1], 0, size, data.data())) return 1;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) return 1;
    PrintNumbers("FILEVERSION", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    PrintNumbers("PRODUCTVERSION", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    std::printf("FILETYPE %s\n", TypeName(fixed->dwFileType));
    for (const char* name : Names) {
        char query[64];
        std::snprintf(query, sizeof query, "\\StringFileInfo\\041104B0\\%s", name);
        char* value = nullptr;
        if (VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&value), &length) && value)
            std::printf("%s=%s\n", name, value);
    }
    if (fixed->dwFileType == VFT_DLL) CallLibrary(argv[1]);
    return 0;
}
