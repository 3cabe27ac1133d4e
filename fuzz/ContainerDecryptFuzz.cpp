// Fuzzes DecryptContainer on any file of either variant, restoring into a scratch folder.
//
// Input: a mode byte (bit 0: the file is named ".exe"), a counted password,
// then the file's bytes. Invariants: a container that decrypts is restored under
// a plain file name inside the scratch folder, at the size it reports, which the
// probe agrees with; a refusal creates nothing; the container is never changed.
#include <cstdint>
#include <string>

#include "engine/format1/Container.h"
#include "engine/files/FileNames.h"
#include "engine/core/IoError.h"
#include "fuzz/FuzzSupport.h"

using namespace kagiroku;
using namespace kagiroku::fuzz;

namespace {

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// What a successful restore leaves: the container and the one restored file.
void CheckRestored(int64_t result, const std::string& folder, const std::string& containerName,
                   const std::string& outputPath, const std::string& password, const std::string& file) {
    FUZZ_CHECK(outputPath.compare(0, folder.size(), folder) == 0);
    const std::string name = outputPath.substr(folder.size());
    FUZZ_CHECK(IsPlainName(name));
    FUZZ_CHECK(name != containerName);
    FUZZ_CHECK(FolderEntries(folder) == (name < containerName ? std::vector<std::string>{name, containerName}
                                                              : std::vector<std::string>{containerName, name}));
    FUZZ_CHECK(FileSizeOf(outputPath) == result);
    // Header (at least 18 + 1 bytes) and trailer come on top of the body.
    FUZZ_CHECK(static_cast<int64_t>(result) <= static_cast<int64_t>(file.size()) - 20);
    if (password != TestModePassword) {
        const EngineResult probed = ProbeContainer(folder + containerName, password);
        FUZZ_CHECK(probed.Ok() && probed.size == result);
        FUZZ_CHECK(probed.name == name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader input(data, size);
    const bool executable = (input.Byte() & 1) != 0;
    const std::string password = input.Counted();
    const std::string file = input.Rest();

    const std::string& folder = ScratchFolder();
    const std::string containerName = executable ? "box.exe" : "box.bin";
    const std::string path = folder + containerName;
    ClearFolder(folder);
    WriteWholeFile(path, file);

    try {
        const EngineResult result = DecryptContainer(path, password);
        if (result.Ok()) {
            CheckRestored(result.size, folder, containerName, result.outputPath, password, file);
        } else {
            FUZZ_CHECK(IsFormatOneRefusal(result.status));
            FUZZ_CHECK(result.size == 0);
            // A refusal creates and changes nothing.
            FUZZ_CHECK(FolderEntries(folder) == std::vector<std::string>{containerName});
        }
    } catch (const IoError& e) {
        // Short files raise before anything is created; a name the file system
        // refuses (or finds too long) raises at the create, naming the file.
        const auto entries = FolderEntries(folder);
        FUZZ_CHECK(entries == std::vector<std::string>{containerName});
        FUZZ_CHECK(e.Code() == IoReadBeyondEnd || e.Code() == IoNegativeSeek ||
                   (!e.Path().empty() && (e.Code() == IoInvalidName || e.Code() == IoNameTooLong)));
    }
    FUZZ_CHECK(ReadWholeFile(path) == file);
    ClearFolder(folder, containerName);
    return 0;
}
