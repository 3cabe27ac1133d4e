// Extraction. Each member is decoded into a temporary file in the output folder (unnamed where the
// system has such files, else created new and exclusive; owner-only) and named to its name only after its CRC has
// checked, so a broken member leaves nothing behind. Whatever is planted under the member's name (a link, a FIFO, a
// file) is never opened: it stays unless the command's rules let the member replace it, and
// then the rename replaces the name itself, never what a link points to.
#include "lha/ExtractCommand.h"

#include <algorithm>

#include "lha/FileIo.h"
#include "lha/LhaResult.h"
#include "lha/MemberDecoder.h"
#include "lha/MemberHeader.h"
#include "lha/Names.h"
#include "lha/ResultKeeper.h"
#include "lha/TemporaryFile.h"

namespace kagiroku {
namespace {

// Whether the member is among the names asked for (all when none are); marks the names found.
bool IsSelected(const ExtractRequest& request, const std::string& name, std::vector<bool>& found) {
    bool selected = request.names.empty();
    for (size_t i = 0; i < request.names.size(); ++i)
        if (SameMemberName(NamePart(request.names[i]), name)) selected = found[i] = true;
    return selected;
}

// Whether the member may go to `name` in the output folder: a free name, or an existing file the
// caller lets go.
int MayWrite(const ExtractRequest& request, const NativeFolder& out, const std::string& name, bool& replace) {
    replace = out.Has(name);
    if (!replace || request.overwrite) return kLhaOk;
    if (out.IsFolder(name)) return kLhaMoreFresh;
    return request.ask && request.ask(JoinPath(request.folder, name)) ? kLhaOk : kLhaMoreFresh;
}

int ExtractMember(FileReader& in, const MemberHeader& h, const LhaMethod& method, const NativeFolder& folder,
                  const std::string& name, bool replace, ProgressMeter& meter) {
    TemporaryFile temp;
    if (const int code = temp.Create(folder, name); code != kLhaOk) return code;
    try {
        FileWriter out(temp.File());
        LimitedSource packed(in, h.dataSize);
        // The meter moves with the bytes written: a small member that unpacks to gigabytes is
        // asked about as often as a large one.
        MeteredSource read(packed, meter, false);
        MeteredSink written(out, meter);
        const uint16_t crc = DecodeMember(method, read, h.originalSize, written);
        out.Flush();
        if (crc != h.fileCrc) return kLhaFileCrc;
    } catch (const LhaError& e) {
        if (e.Code() == kLhaCancelled) throw;  // the whole command stops; the temporary file goes
        return e.Code();
    }
    temp.File().SetModifiedTime(h.modified);
    return temp.MoveTo(replace);
}

// Whether the member's stated size fits in what the target's file system has left. A system
// that cannot tell lets the write itself find out.
bool Fits(const std::string& folder, const MemberHeader& h) {
    uint64_t free = 0;
    return !FreeSpace(folder, free) || h.originalSize <= free;
}

// Whether `name` in the output folder is the archive being read or a file to keep, under this name or another (a
// hard link, a symbolic link, another letter case on Windows): replacing it would destroy it.
bool IsTheArchive(const NativeFolder& out, const std::string& name, const std::vector<FileIdentity>& kept) {
    FileIdentity id;
    return out.Identity(name, id) && std::find(kept.begin(), kept.end(), id) != kept.end();
}

// Handles the member whose header was just read; the caller moves on to the next header. `name`
// receives the name the member goes under (its stored name when it has none here).
int HandleMember(FileReader& in, const MemberHeader& h, const ExtractRequest& request, const NativeFolder& out,
                 const std::vector<FileIdentity>& archive, std::vector<bool>& found, ProgressMeter& meter,
                 std::string& name) {
    name = h.name;
    if (h.IsDirectoryOrLink()) return kLhaOk;
    std::string safe;
    const int nameCode = ExtractionName(h, safe);
    if (nameCode != kLhaOk) return nameCode;
    name = safe;
    if (!IsSelected(request, name, found)) return kLhaOk;
    const LhaMethod* method = FindMethod(h.method);
    if (method == nullptr) return kLhaMethod;
    // Refused before the replace question, which must never offer the archive itself.
    if (IsTheArchive(out, name, archive)) return kLhaSameAsArchive;
    if (!Fits(request.folder, h)) return kLhaNoRoom;
    bool replace = false;
    const int may = MayWrite(request, out, name, replace);
    if (may != kLhaOk) return may;
    return ExtractMember(in, h, *method, out, name, replace, meter);
}

// The stated sizes of the archive's files, all together: the work the meter counts. A damaged
// header ends the count; the extraction reports it when it gets there.
uint64_t StatedSizes(FileReader& in) {
    uint64_t total = 0;
    try {
        for (;;) {
            const uint64_t start = in.Position();
            MemberHeader h;
            if (ReadMemberHeader(in, h) == HeaderRead::kEnd) break;
            if (!h.IsDirectoryOrLink()) total += h.originalSize;
            in.Seek(start + h.headerSize + h.dataSize);
        }
    } catch (const LhaError&) {}
    in.Seek(0);
    return total;
}

bool PrepareFolder(const std::string& folder) {
    if (folder.empty() || IsDirectoryPath(folder)) return true;
    // Creates the missing levels one by one.
    std::string path = folder;
    while (!path.empty() && EndsWithFolderMark(path))
        path.pop_back();
    const std::string parent = FolderPart(path);
    if (!parent.empty() && parent != folder && !PrepareFolder(parent)) return false;
    return MakeDirectory(path);
}

}  // namespace

int ExtractArchive(const ExtractRequest& request) {
    NativeFile file;
    FileIdentity archive;
    if (!file.OpenRead(request.archive) || !file.Identity(archive)) return kLhaArchiveOpen;
    if (file.Size() == 0) return kLhaNotArchive;
    if (!PrepareFolder(request.folder)) return kLhaMakeDirectory;
    // Opened once: the folder swapped for another or for a link meanwhile redirects no member.
    NativeFolder out;
    if (!out.Open(JoinPath(request.folder, "."))) return kLhaMakeDirectory;

    // The archive and the files to keep: never a member's target.
    std::vector<FileIdentity> kept{archive};
    for (const std::string& path : request.keep) {
        FileIdentity id;
        if (PathIdentity(path, id)) kept.push_back(id);
    }

    FileReader in(file);
    ResultKeeper result;
    std::vector<bool> found(request.names.size(), false);
    ProgressMeter meter(request.progress);
    meter.Start(StatedSizes(in));
    uint64_t stated = 0;  // the stated sizes of the members handled so far
    for (bool first = true;; first = false) {
        const uint64_t start = in.Position();
        MemberHeader h;
        try {
            if (ReadMemberHeader(in, h) == HeaderRead::kEnd) {
                // An end marker right at the start followed by more bytes is no archive.
                if (first && file.Size() > 1) result.Note(kLhaNotArchive);
                break;
            }
        } catch (const LhaError& e) {
            // Nothing after a damaged header can be trusted.
            result.Note(e.Code() == kLhaNotArchive && !first ? kLhaHeaderBroken : e.Code());
            break;
        }
        const uint64_t dataStart = start + h.headerSize;
        std::string name;
        const int code = HandleMember(in, h, request, out, kept, found, meter, name);
        result.Note(code);
        if (code != kLhaOk && request.notes != nullptr) request.notes->push_back({code, name});
        in.Seek(dataStart + h.dataSize);
        if (!h.IsDirectoryOrLink()) stated += h.originalSize;
        meter.AdvanceTo(stated);
    }
    meter.Finish();
    // A name that matched no member (a folder given without its closing separator, say).
    if (std::find(found.begin(), found.end(), false) != found.end()) result.Note(kLhaNotExist);
    return result.Code();
}

}  // namespace kagiroku
