// ContainerKind: what a file is by its content, for routing and before a run.
#pragma once

#include <cstdint>
#include <string>

namespace kagiroku {

// A format-1 container is below 2 GiB, and holds at least its header,
// one name byte and one body byte.
constexpr int64_t Format1Limit = int64_t{1} << 31;
constexpr int64_t Format1Smallest = 21;

struct ContainerKind {
    // 0 a plain container, 1 an executable one, NotContainer, or SizeError
    // for a ".exe" whose last two bytes, read as the stub size, are 0 or not
    // below the file size (an ordinary program).
    int32_t code = 0;
    int format = 0;  // 1 or 2 for a container, else 0
    // No container because of its size alone: shorter than the smallest
    // container, or 2 GiB or more without being a format-2 container.
    bool outOfRange = false;
};

// Format 2 is recognised by its magic (behind a stub or not, whatever the
// name); format 1 by the test-mode probe. A file that the format-1 probe
// could not even read (too short, or too large for format 1) is simply no
// container. A file that cannot be opened raises IoError.
ContainerKind RecogniseContainer(const std::string& path);

}  // namespace kagiroku
