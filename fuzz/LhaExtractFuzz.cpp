// Fuzzes the "e" command's extraction of a whole archive into an empty folder.
//
// Input: the archive's bytes. Invariants: the result is one of the library's
// codes; nothing appears outside the output folder; the folder ends up holding
// only plain files (no folder, no link, no temporary file left over), each
// under a name some member gives and at that member's original size. An
// archive with a member named like itself is extracted once more beside itself
// with -o: that member is refused and the archive stays byte for byte.
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "lha/ExtractCommand.h"
#include "lha/FileIo.h"
#include "lha/LhaResult.h"
#include "lha/MemberHeader.h"
#include "lha/Names.h"
#include "lha/LhaPlatform.h"

using namespace kagiroku;
using namespace kagiroku::fuzz;

namespace {

// Keeps each run's output small: archives whose members promise more are skipped.
constexpr uint64_t MaxMemberSize = 1 << 20;

// The sizes each extraction name may come out at; false when a member is too large.
bool MemberSizes(const std::string& path, std::map<std::string, std::set<uint64_t>>& sizes) {
    NativeFile file;
    if (!file.OpenRead(path)) return false;
    const uint64_t size = file.Size();
    FileReader in(file);
    for (;;) {
        const uint64_t start = in.Position();
        MemberHeader h;
        try {
            if (ReadMemberHeader(in, h) == HeaderRead::kEnd) return true;
        } catch (const LhaError&) {
            return true;
        }
        if (h.originalSize > MaxMemberSize) return false;
        std::string name;
        if (ExtractionName(h, name) == kLhaOk) {
            // Checked before anything is extracted, so that a name that leaves the
            // folder stops the run instead of writing elsewhere.
            FUZZ_CHECK(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos);
            sizes[name].insert(h.originalSize);
        }
        const uint64_t next = start + h.headerSize + h.dataSize;
        if (next > size) return true;
        in.Seek(next);
    }
}

// The codes extraction gives: success, the warnings and errors of a member or
// of the archive; never the command line's, a cancel, or anything unknown.
bool IsExtractionCode(int code) {
    static const int Known[] = {kLhaOk,          kLhaMethod,      kLhaFileCrc,      kLhaMoreFresh,    kLhaMakeDirectory,
                                kLhaCannotWrite, kLhaHuffmanCode, kLhaHeaderCrc,    kLhaHeaderBroken, kLhaArchiveOpen,
                                kLhaNotArchive,  kLhaCannotRead,  kLhaLongFileName, kLhaUnsafeName,   kLhaSameAsArchive,
                                kLhaDiskFull};
    for (int k : Known)
        if (code == k) return true;
    return false;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = ScratchFolder();
    ClearFolder(root);
    const std::string archive = root + "in.lzh";
    const std::string folder = root + "out/";
    WriteWholeFile(archive, std::string(reinterpret_cast<const char*>(data), size));
    std::map<std::string, std::set<uint64_t>> sizes;
    if (!MemberSizes(archive, sizes)) return 0;

    ExtractRequest request;
    request.archive = archive;
    request.folder = folder;
    const int code = ExtractArchive(request);
    FUZZ_CHECK(IsExtractionCode(code));

    FUZZ_CHECK(FolderEntries(root) == std::vector<std::string>({"in.lzh", "out"}) ||
               FolderEntries(root) == std::vector<std::string>({"in.lzh"}));
    for (const std::string& name : FolderEntries(folder)) {
        FUZZ_CHECK(IsRegularFile(folder + name));
        FUZZ_CHECK(sizes.count(name) == 1);
        FUZZ_CHECK(sizes[name].count(static_cast<uint64_t>(FileSizeOf(folder + name))) == 1);
    }

    if (sizes.count("in.lzh")) {
        request.folder = root;
        request.overwrite = true;
        const int again = ExtractArchive(request);
        FUZZ_CHECK(IsExtractionCode(again));
        FUZZ_CHECK(ReadWholeFile(archive) == std::string(reinterpret_cast<const char*>(data), size));
    }
    return 0;
}
