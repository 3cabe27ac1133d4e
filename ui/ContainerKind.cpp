// ContainerKind: both container formats told apart from other files by content.
#include "ui/ContainerKind.h"

#include "engine/BinaryFile.h"
#include "engine/Container.h"
#include "engine/SealedContainer.h"

namespace kagiroku {

namespace {

// An executable container's stub is followed by at least the smallest plain
// part and the two bytes of its size.
constexpr int64_t StubSizeBytes = 2;

}  // namespace

ContainerKind RecogniseContainer(const std::string& path) {
    ContainerKind kind;
    bool executable = false;
    if (IsSealedContainer(path, executable)) {
        kind.code = executable ? 1 : 0;
        kind.format = 2;
        return kind;
    }
    BinaryFile file;
    file.OpenRead(path);
    const int64_t size = file.Size64();
    kind.code = NotContainer;
    if (size >= Format1Limit) {
        kind.outOfRange = true;
        return kind;
    }
    if (IsExecutableContainerName(path)) {
        if (size < StubSizeBytes) {
            kind.outOfRange = true;
            return kind;
        }
        unsigned char trailer[StubSizeBytes];
        file.Seek(size - StubSizeBytes);
        file.ReadExact(trailer, StubSizeBytes);
        const int64_t stub = trailer[0] | (trailer[1] << 8);
        if (stub == 0 || stub >= size) {
            kind.code = SizeError;
            return kind;
        }
        if (size - stub < Format1Smallest + StubSizeBytes) {
            kind.outOfRange = true;
            return kind;
        }
    } else if (size < Format1Smallest) {
        kind.outOfRange = true;
        return kind;
    }
    file.Close();
    std::string name = path;
    uint8_t formatByte = 0;
    kind.code = ProbeContainer(path, TestModePassword, formatByte, name);
    if (kind.code == 0 || kind.code == 1) kind.format = 1;
    return kind;
}

}  // namespace kagiroku
