// Things planted at a name a command is about to write (POSIX): a link to a
// file outside, a link to a missing file, a FIFO or a plain file, for the
// tests that show such a name is never opened, followed or waited on.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace kagiroku {
namespace planted {

enum class Planted { Link, DanglingLink, Fifo, PlainFile };
const Planted kAll[] = {Planted::Link, Planted::DanglingLink, Planted::Fifo, Planted::PlainFile};

inline const char* Describe(Planted p) {
    switch (p) {
    case Planted::Link: return "link to a file outside";
    case Planted::DanglingLink: return "link to a missing file outside";
    case Planted::Fifo: return "FIFO";
    case Planted::PlainFile: return "plain file";
    }
    return "?";
}

// The file type and mode bits of the name itself (a link is not followed); 0 when nothing is there.
inline mode_t ModeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Plants p at `at`: a link to `outside` or to `missing`, a FIFO, or a plain
// file holding "planted". False when the system refused.
inline bool Plant(Planted p, const std::string& at, const std::string& outside, const std::string& missing) {
    switch (p) {
    case Planted::Link: return symlink(outside.c_str(), at.c_str()) == 0;
    case Planted::DanglingLink: return symlink(missing.c_str(), at.c_str()) == 0;
    case Planted::Fifo: return mkfifo(at.c_str(), 0600) == 0;
    case Planted::PlainFile: return static_cast<bool>(std::ofstream(at, std::ios::binary) << "planted");
    }
    return false;
}

}  // namespace planted
}  // namespace kagiroku
