// Fuzzes the LHA member header reader over a whole archive, and the name a member may take.
//
// Input: the archive's bytes. Invariants: each header either ends the walk or
// moves the reader forward (so a listing or an extraction always ends), and a
// name accepted for extraction is one plain name in the output folder.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "lha/FileIo.h"
#include "lha/LhaResult.h"
#include "lha/MemberHeader.h"
#include "lha/Names.h"
#include "lha/LhaPlatform.h"

using namespace kagiroku;
using namespace kagiroku::fuzz;

namespace {

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool IsHeaderError(int code) {
    return code == kLhaNotArchive || code == kLhaHeaderCrc || code == kLhaHeaderBroken || code == kLhaCannotRead;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ScratchFolder() + "header.lzh";
    WriteWholeFile(path, std::string(reinterpret_cast<const char*>(data), size));
    NativeFile file;
    FUZZ_CHECK(file.OpenRead(path));
    FileReader in(file);
    for (int members = 0;; ++members) {
        FUZZ_CHECK(members <= static_cast<int>(size));  // every member takes a byte at least
        const uint64_t start = in.Position();
        MemberHeader h;
        try {
            if (ReadMemberHeader(in, h) == HeaderRead::kEnd) break;
        } catch (const LhaError& e) {
            FUZZ_CHECK(IsHeaderError(e.Code()));
            break;
        }
        FUZZ_CHECK(h.headerSize > 0);
        FUZZ_CHECK(h.level >= 0 && h.level <= 2);
        std::string name;
        if (ExtractionName(h, name) == kLhaOk) FUZZ_CHECK(IsPlainName(name));
        const uint64_t next = start + h.headerSize + h.dataSize;
        FUZZ_CHECK(next > start);
        if (next > size) break;
        in.Seek(next);
    }
    return 0;
}
