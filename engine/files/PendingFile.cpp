// The pending file: exclusive creation under a free temporary name, commit by rename.
#include "engine/files/PendingFile.h"

#include <cstdint>
#include <cstdio>

#include "engine/core/Random.h"
#include "engine/files/FileNames.h"
#include "engine/core/IoError.h"
#include "engine/files/FilePlatform.h"

namespace kagiroku {

namespace {

// A random name is taken only by someone who sees it made; beyond this many
// such names someone is taking them all.
constexpr int MaxTempTries = 100;
// The longest file name (one path component) in bytes that Linux takes; on
// Windows 255 UTF-16 units, which 255 bytes of UTF-8 never exceed.
constexpr std::size_t MaxNameBytes = 255;

// The temporary name: the final one with its extension replaced by suffix,
// its stem shortened (at a character's start) when the whole would be longer
// than a file name may be, so that a final name of any legal length has one.
std::string TempName(const std::string& finalPath, const std::string& suffix) {
    const std::string folder = ExtractFilePath(finalPath);
    std::string stem = ExtractFileName(ChangeFileExt(finalPath, ""));
    if (stem.size() + suffix.size() > MaxNameBytes) {
        std::size_t keep = MaxNameBytes - suffix.size();
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
            --keep;
        stem.resize(keep);
    }
    return folder + stem + suffix;
}

std::string RandomTempPath(const std::string& finalPath) {
    uint32_t value[2];
    RandomBytes(value, sizeof value);
    char digits[17];
    std::snprintf(digits, sizeof digits, "%08x%08x", static_cast<unsigned>(value[0]), static_cast<unsigned>(value[1]));
    return TempName(finalPath, std::string("~") + digits + ".~@@");
}

}  // namespace

PendingFile::PendingFile(const std::string& finalPath) : finalPath_(finalPath) {
    for (int n = 0; n < MaxTempTries; ++n) {
        tempPath_ = RandomTempPath(finalPath);
        try {
            file_.CreateNew(tempPath_);
            return;
        } catch (const IoError& error) {
            if (error.Code() != IoFileExists) throw IoError(error.Code(), finalPath_, IoOperation::Create);
        }
    }
    throw IoError(IoNamesTaken, ExtractFilePath(ExpandFileName(finalPath)));
}

PendingFile::~PendingFile() {
    try {
        Abandon();
    } catch (...) {
        // Closing a file that is thrown away reports nothing anyone can act on.
    }
}

void PendingFile::Commit(bool replace, const std::function<void()>& beforeRename) {
    try {
        file_.Sync();
        file_.Close();
        if (beforeRename) beforeRename();
        NamingFile(
            finalPath_, [&] { os::Rename(tempPath_, finalPath_, replace); }, IoOperation::Rename);
    } catch (...) {
        Abandon();
        throw;
    }
    done_ = true;
}

void PendingFile::Abandon() {
    if (done_) return;
    done_ = true;
    try {
        file_.Close();
    } catch (...) {
        os::Remove(tempPath_);
        throw;
    }
    os::Remove(tempPath_);
}

}  // namespace kagiroku
