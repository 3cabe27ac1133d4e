// Fuzzes ProbeContainer on any file of either variant, with any password and in test mode.
//
// Input: a mode byte (bit 0: the file is named ".exe"; bit 1: test mode), a
// counted password (ignored in test mode), then the file's bytes.
#include <cstdint>
#include <string>

#include "engine/format1/Container.h"
#include "engine/core/IoError.h"
#include "fuzz/FuzzSupport.h"

using namespace kagiroku;
using namespace kagiroku::fuzz;

namespace {

// The body size the layout gives for a header with a name of n bytes.
int64_t LayoutBodySize(const std::string& file, bool executable, int64_t n) {
    const int64_t size = static_cast<int64_t>(file.size());
    if (!executable) return size - n - 19;
    const auto stub = static_cast<uint8_t>(file[file.size() - 2]) | (static_cast<uint8_t>(file[file.size() - 1]) << 8);
    return size - n - stub - 21;
}

void CheckResult(const EngineResult& result, bool executable, bool testMode, const std::string& file) {
    const std::string& name = result.name;
    FUZZ_CHECK(result.status != EngineStatus::OutputIsInput);  // the probe writes nothing
    if (testMode) {
        // Test mode never looks at a password or a name.
        FUZZ_CHECK(result.status == EngineStatus::NotContainer || result.status == EngineStatus::LengthMismatch ||
                   (result.Ok() && result.executable == executable));
        FUZZ_CHECK(name.empty() && result.size == 0);
        return;
    }
    FUZZ_CHECK(IsFormatOneRefusal(result.status) || result.Ok());
    if (!result.Ok()) {
        // A refusal gives no name and no size.
        FUZZ_CHECK(name.empty() && result.size == 0);
        return;
    }
    FUZZ_CHECK(result.size >= 1 && static_cast<std::size_t>(result.size) < file.size());
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(name.size() <= 3 * 255);  // CP932 bytes become at most 3 UTF-8 bytes each
    // The name's byte count is the stored NameLength only for ASCII names, so
    // the size is checked against the layout for those.
    bool ascii = true;
    for (unsigned char c : name)
        ascii = ascii && c < 0x80;
    if (ascii) FUZZ_CHECK(result.size == LayoutBodySize(file, executable, static_cast<int64_t>(name.size())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader input(data, size);
    const uint8_t mode = input.Byte();
    const bool executable = (mode & 1) != 0;
    const bool testMode = (mode & 2) != 0;
    std::string password = input.Counted();
    if (testMode) password = TestModePassword;
    const std::string file = input.Rest();

    const std::string& folder = ScratchFolder();
    const std::string containerName = executable ? "probe.exe" : "probe.bin";
    const std::string path = folder + containerName;
    ClearFolder(folder);
    WriteWholeFile(path, file);

    try {
        CheckResult(ProbeContainer(path, password), executable, testMode, file);
    } catch (const IoError& e) {
        // Only short files and short strict fields raise.
        FUZZ_CHECK(e.Code() == IoReadBeyondEnd || e.Code() == IoNegativeSeek);
    }
    // The probe writes nothing.
    FUZZ_CHECK(ReadWholeFile(path) == file);
    FUZZ_CHECK(FolderEntries(folder) == std::vector<std::string>{containerName});
    return 0;
}
