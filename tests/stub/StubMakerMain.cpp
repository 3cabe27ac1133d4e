// A Windows test program that writes an executable container as the Windows
// program does: the stub image from its own resource DAT1 into the stub temp
// file beside it, the body, then the container; or, with --format2, a
// format-2 executable container (scrypt at its lowest cost).
//   stub_maker [--format2] SOURCE CONTAINER PASSWORD-FILE   (the password: the file's first line)
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/format1/Container.h"
#include "engine/core/IoError.h"
#include "engine/format2/SealedContainer.h"
#include "tests/support/TwoStepWriter.h"

namespace {

std::string ProgramPath() {
    char path[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return n && n < sizeof path ? std::string(path, n) : std::string();
}

std::string FirstLine(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

int Make(const std::string& source, const std::string& container, const std::string& password) {
    const std::string stubTemp = kagiroku::StubTempPath(ProgramPath());
    const std::string bodyTemp = kagiroku::BodyTempPath(container);
    int32_t result = kagiroku::ExtractResourceToFile(stubTemp, kagiroku::StubResourceName);
    if (result > 0) result = kagiroku::EncryptBody(source, bodyTemp, password).size;
    if (result > 0) result = kagiroku::WriteContainer(stubTemp, bodyTemp, container, source, password).size;
    DeleteFileA(stubTemp.c_str());
    DeleteFileA(bodyTemp.c_str());
    if (result <= 0) std::fprintf(stderr, "stub_maker: %s failed (%d)\n", container.c_str(), result);
    return result > 0 ? 0 : 1;
}

int MakeSealed(const std::string& source, const std::string& container, const std::string& password) {
    kagiroku::SealOptions options;
    options.logN = KR2_LOGN_MIN;
    options.executable = true;
    const kagiroku::EngineResult result = kagiroku::EncryptSealed(source, container, password, options, false);
    if (!result.Ok())
        std::fprintf(stderr, "stub_maker: %s failed (status %d)\n", container.c_str(), static_cast<int>(result.status));
    return result.Ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool sealed = argc == 5 && std::string(argv[1]) == "--format2";
    if (argc != 4 && !sealed) {
        std::fprintf(stderr, "usage: stub_maker [--format2] SOURCE CONTAINER PASSWORD-FILE\n");
        return 2;
    }
    try {
        if (sealed) return MakeSealed(argv[2], argv[3], FirstLine(argv[4]));
        return Make(argv[1], argv[2], FirstLine(argv[3]));
    } catch (const kagiroku::IoError& e) {
        std::fprintf(stderr, "stub_maker: %s\n", e.what());
        return 1;
    }
}
