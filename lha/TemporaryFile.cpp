// Temporary files in the folder of their final name, so that naming them there is one step.
#include "lha/TemporaryFile.h"

#include <atomic>
#include <cstdio>

#include "lha/LhaResult.h"
#include "lha/Names.h"

namespace kagiroku {
namespace {

constexpr int kTries = 100;

std::atomic<bool> g_refuseUnnamed{false};

// A name drawn from the system's random source: nobody can take it beforehand, so a name that is
// taken again and again means someone takes every name as it is made.
bool FreshName(std::string& name) {
    uint64_t salt = 0;
    if (!RandomName(salt)) return false;
    char text[32];
    std::snprintf(text, sizeof text, "~lh%08x%08x.tmp", static_cast<unsigned>(salt >> 32),
                  static_cast<unsigned>(salt & 0xFFFFFFFFu));
    name = text;
    return true;
}

}  // namespace

namespace testing {
void RefuseUnnamedTemporaryFiles(bool refuse) { g_refuseUnnamed = refuse; }
}  // namespace testing

TemporaryFile::~TemporaryFile() {
    if (name_.empty())
        file_.Close();
    else
        folder_->Discard(file_, name_);
}

int TemporaryFile::Create(const std::string& target) {
    if (!own_.Open(FolderPart(target))) return kLhaCannotWrite;
    return Create(own_, NamePart(target));
}

int TemporaryFile::Create(const NativeFolder& folder, const std::string& name) {
    folder_ = &folder;
    target_ = name;
    if (!g_refuseUnnamed) {
        switch (file_.CreateUnnamed(*folder_)) {
        case NativeFile::kCreated: unnamed_ = true; return kLhaOk;
        case NativeFile::kCreateDiskFull: return kLhaDiskFull;
        case NativeFile::kCreateUnsupported: break;
        default: return kLhaCannotWrite;
        }
    }
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::string fresh;
        if (!FreshName(fresh)) return kLhaCannotWrite;
        switch (file_.CreateTemporaryIn(*folder_, fresh)) {
        case NativeFile::kCreated: name_ = fresh; return kLhaOk;
        case NativeFile::kCreateExists: continue;  // someone else's name: try another
        case NativeFile::kCreateDiskFull: return kLhaDiskFull;
        default: return kLhaCannotWrite;
        }
    }
    return kLhaNamesTaken;
}

int TemporaryFile::MoveTo(bool replace) {
    if (unnamed_ && !replace) {
        // A link never replaces: the file takes the target's name in one step, or none.
        const int linked = folder_->Link(file_, target_);
        const int closed = file_.CloseChecked();
        if (linked != kLhaOk) return linked;
        if (closed != kLhaOk) folder_->Remove(target_);  // the name just made: ours
        return closed;
    }
    // To replace, the file is linked to a fresh name first, then renamed like a named one.
    for (int attempt = 0; unnamed_ && name_.empty(); ++attempt) {
        if (attempt == kTries) return kLhaNamesTaken;
        std::string name;
        if (!FreshName(name)) return kLhaCannotWrite;
        const int linked = folder_->Link(file_, name);
        if (linked == kLhaOk)
            name_ = name;
        else if (linked != kLhaMoreFresh)
            return linked;
    }
    const std::string name = name_;
    name_.clear();  // from here the file is named or gone
    return folder_->Commit(file_, name, target_, replace);
}

}  // namespace kagiroku
