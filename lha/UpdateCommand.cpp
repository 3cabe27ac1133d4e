// Updating an archive: existing members are copied byte for byte, new and newer files are
// compressed with the method asked for (stored as -lh0- when that is not smaller) under level-2 headers.
#include "lha/UpdateCommand.h"

#include <algorithm>
#include <vector>

#include "lha/Crc16.h"
#include "lha/FileIo.h"
#include "lha/LhaPlatform.h"
#include "lha/LhaResult.h"
#include "lha/MemberEncoder.h"
#include "lha/MemberHeader.h"
#include "lha/Methods.h"
#include "lha/Names.h"
#include "lha/TemporaryFile.h"

namespace kagiroku {
namespace {

constexpr size_t kMaxStoredName = 1024;

struct FileToAdd {
    std::string path;
    std::string name;    // the base name, in the system's encoding
    std::string stored;  // the base name as the archive keeps it
    int64_t modified = 0;
    uint64_t size = 0;
    bool handled = false;
    intptr_t handle = -1;  // the caller's open file to read instead of path; -1: open path
};

// Opens a file to add: a duplicate of the caller's handle, or its name.
bool OpenToAdd(NativeFile& file, const std::string& path, intptr_t handle) {
    return handle >= 0 ? file.OpenDuplicate(handle) : file.OpenRead(path);
}

struct ExistingMember {
    uint64_t start = 0, length = 0;
    MemberHeader header;
    const FileToAdd* replacement = nullptr;
};

int CollectFiles(const UpdateRequest& request, std::vector<FileToAdd>& files) {
    for (const std::string& given : request.files) {
        FileToAdd f;
        f.path = IsAbsolutePath(given) ? given : JoinPath(request.folder, given);
        f.name = NamePart(f.path);
        f.stored = StoredNameOf(f.name);
        f.handle = request.from;
        NativeFile file;
        if (f.name.empty() || f.stored.size() > kMaxStoredName || !OpenToAdd(file, f.path, f.handle) ||
            file.Size() > kMaxMemberSize)
            return kLhaFileOpen;
        f.modified = file.ModifiedTime();
        f.size = file.Size();
        // A name given twice is added once, from its last mention.
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [&](const FileToAdd& o) { return SameMemberName(o.name, f.name); }),
                    files.end());
        files.push_back(f);
    }
    return kLhaOk;
}

// Lists the members of an existing archive; any damage stops the update before anything is written.
int ScanArchive(NativeFile& file, std::vector<ExistingMember>& members) {
    if (file.Size() == 0) return kLhaNotArchive;
    FileReader in(file);
    try {
        for (;;) {
            ExistingMember m;
            m.start = in.Position();
            if (ReadMemberHeader(in, m.header) == HeaderRead::kEnd) break;
            m.length = m.header.headerSize + m.header.dataSize;
            if (m.start + m.length > file.Size()) return kLhaHeaderBroken;
            members.push_back(m);
            in.Seek(m.start + m.length);
        }
    } catch (const LhaError& e) {
        return e.Code() == kLhaNotArchive && !members.empty() ? kLhaHeaderBroken : e.Code();
    }
    return members.empty() && file.Size() > 1 ? kLhaNotArchive : kLhaOk;
}

// Pairs files with members of the same name: a newer file replaces its member, an older one
// is left out. Returns whether anything is to be written.
bool PlanUpdate(std::vector<ExistingMember>& members, std::vector<FileToAdd>& files) {
    bool changes = false;
    for (FileToAdd& f : files) {
        for (ExistingMember& m : members) {
            if (!m.header.directory.empty() || !SameMemberName(SystemNameOf(m.header.name), f.name)) continue;
            f.handled = true;
            if (f.modified > m.header.modified) {
                m.replacement = &f;
                changes = true;
            }
        }
        changes = changes || !f.handled;
    }
    return changes;
}

// Stops compression as soon as its output would be no smaller than the data.
class LimitedSink : public ByteSink {
public:
    struct Full {};
    LimitedSink(ByteSink& inner, uint64_t limit) : inner_(inner), limit_(limit) {}
    void Write(const uint8_t* data, size_t n) override {
        if (written_ + n >= limit_) throw Full();
        inner_.Write(data, n);
        written_ += n;
    }
    uint64_t Written() const { return written_; }

private:
    ByteSink& inner_;
    uint64_t limit_;
    uint64_t written_ = 0;
};

// Copies the file from its start as -lh0-.
void StoreRaw(NativeFile& source, FileWriter& out, MemberHeader& h, ProgressMeter& meter) {
    FileReader file(source);
    MeteredSource in(file, meter, false);  // the second pass over the file: the meter has counted it
    std::vector<uint8_t> buffer(size_t{1} << 16);
    uint16_t crc = 0;
    uint64_t total = 0;
    while (const size_t got = in.Read(buffer.data(), buffer.size())) {
        total += got;
        if (total > kMaxMemberSize) throw LhaError(kLhaCannotWrite);
        crc = Crc16Update(crc, buffer.data(), got);
        out.Write(buffer.data(), got);
    }
    std::copy_n(kMethodLh0.name, 5, h.method);
    h.dataSize = h.originalSize = static_cast<uint32_t>(total);
    h.fileCrc = crc;
}

// Writes one new member at the writer's position: header, data, then the header again with
// the sizes and CRC now known.
void WriteMember(const FileToAdd& f, const LhaMethod& method, FileWriter& out, ProgressMeter& meter) {
    NativeFile source;
    if (!OpenToAdd(source, f.path, f.handle)) throw LhaError(kLhaFileOpen);
    MemberHeader h;
    h.name = f.stored;
    h.modified = f.modified;
    h.osId = HeaderOsId();
    const uint64_t headerStart = out.Position();
    const std::vector<uint8_t> placeholder = MakeLevel2Header(h);
    out.Write(placeholder.data(), placeholder.size());
    const uint64_t dataStart = out.Position();

    bool stored = true;
    const uint64_t counted = meter.Done();
    if (const uint64_t size = source.Size(); size > 0) {
        FileReader file(source);
        MeteredSource in(file, meter);
        LimitedSink sink(out, size);
        try {
            const EncodedMember e = EncodeMember(method, in, sink);
            std::copy_n(method.name, 5, h.method);
            h.dataSize = static_cast<uint32_t>(sink.Written());
            h.originalSize = static_cast<uint32_t>(e.originalSize);
            h.fileCrc = e.crc;
            stored = false;
        } catch (const LimitedSink::Full&) {
            out.Seek(dataStart);
        }
    }
    if (stored) StoreRaw(source, out, h, meter);
    meter.AdvanceTo(counted + f.size);
    const std::vector<uint8_t> header = MakeLevel2Header(h);
    out.Seek(headerStart);
    out.Write(header.data(), header.size());
    out.Seek(dataStart + h.dataSize);
}

void CopyBytes(FileReader& in, uint64_t start, uint64_t length, FileWriter& out, ProgressMeter& meter) {
    in.Seek(start);
    std::vector<uint8_t> buffer(size_t{1} << 16);
    while (length > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
        if (!in.ReadExact(buffer.data(), want)) throw LhaError(kLhaCannotRead);
        out.Write(buffer.data(), want);
        meter.Advance(want);
        length -= want;
    }
}

// The bytes the meter counts: the files compressed and the members copied.
uint64_t WorkOf(const std::vector<ExistingMember>& members, const std::vector<FileToAdd>& files) {
    uint64_t total = 0;
    for (const ExistingMember& m : members)
        total += m.replacement ? m.replacement->size : m.length;
    for (const FileToAdd& f : files)
        if (!f.handled) total += f.size;
    return total;
}

void WriteArchive(NativeFile* existing, const std::vector<ExistingMember>& members, const std::vector<FileToAdd>& files,
                  const LhaMethod& method, NativeFile& target, ProgressMeter& meter) {
    FileWriter out(target);
    meter.Start(WorkOf(members, files));
    if (existing != nullptr) {
        FileReader in(*existing);
        for (const ExistingMember& m : members) {
            if (m.replacement)
                WriteMember(*m.replacement, method, out, meter);
            else
                CopyBytes(in, m.start, m.length, out, meter);
        }
    }
    for (const FileToAdd& f : files)
        if (!f.handled) WriteMember(f, method, out, meter);
    const uint8_t endMark = 0;
    out.Write(&endMark, 1);
    out.Flush();
    target.FlushToDisk();
    meter.Finish();
}

}  // namespace

int UpdateArchive(const UpdateRequest& request) {
    std::vector<FileToAdd> files;
    if (const int code = CollectFiles(request, files); code != kLhaOk) return code;

    if (request.into >= 0) {
        NativeFile into;
        if (!into.OpenDuplicate(request.into)) return kLhaCannotWrite;
        std::vector<ExistingMember> none;
        try {
            ProgressMeter meter(request.progress);
            WriteArchive(nullptr, none, files, *request.method, into, meter);
        } catch (const LhaError& e) {
            return e.Code();
        }
        return into.CloseChecked();
    }

    NativeFile existing;
    std::vector<ExistingMember> members;
    const bool exists = PathExists(request.archive);
    if (exists) {
        // Only a regular file is an archive to update: a link planted at its name is not followed,
        // and a FIFO or device is not waited on.
        if (!existing.OpenRead(request.archive, false)) return kLhaArchiveOpen;
        if (const int code = ScanArchive(existing, members); code != kLhaOk) return code;
    }
    if (!PlanUpdate(members, files)) return kLhaOk;

    TemporaryFile temp;
    if (const int code = temp.Create(request.archive); code != kLhaOk) return code;
    try {
        ProgressMeter meter(request.progress);
        WriteArchive(exists ? &existing : nullptr, members, files, *request.method, temp.File(), meter);
    } catch (const LhaError& e) {
        return e.Code();
    }
    if (exists) temp.File().CopyPermissionsFrom(existing);
    existing.Close();
    // A new archive never replaces what appeared at its name meanwhile.
    const int moved = temp.MoveTo(exists);
    return moved == kLhaMoreFresh ? kLhaCannotWrite : moved;
}

}  // namespace kagiroku
