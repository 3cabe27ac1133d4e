// Run steps: the file work of one encryption or decryption.
#include "app/RunSteps.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "archiver/Archiver.h"
#include "engine/format1/Container.h"
#include "engine/core/Random.h"
#include "engine/files/FileNames.h"
#include "engine/core/IoError.h"
#include "engine/files/FilePlatform.h"
#include "engine/files/NewFile.h"
#include "engine/format2/SealedContainer.h"
#include "engine/text/TextCodec.h"

namespace kagiroku {

namespace {

std::string RandomSuffix() {
    uint32_t value = 0;
    RandomBytes(&value, sizeof value);
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return text;
}

// The folder a compress-first run makes in the output's folder for a library
// that takes names only (a third-party one): owner-only, made, worked in and
// removed through the handles of the output's folder and its own, never by
// path again. It holds only what this run made, so it goes on every way out.
class PrivateFolder {
public:
    explicit PrivateFolder(const Folder& parent) : parent_(parent) {
        for (int attempt = 0; name_.empty(); ++attempt) {
            const std::string candidate = "~kagiroku-" + RandomSuffix();
            if (parent.MakeFolder(candidate))
                name_ = candidate;
            else if (attempt == 99)
                throw IoError(IoNamesTaken, parent.Path().empty() ? "." : parent.Path());
        }
        try {
            folder_.reset(new Folder(parent, name_));
        } catch (...) {
            parent_.RemoveFolder(name_);
            throw;
        }
    }
    ~PrivateFolder() {
        for (const std::string& file : files_)
            folder_->Remove(file);
        folder_.reset();
        parent_.RemoveFolder(name_);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // The path the library is given for a file of the run's own in the
    // folder: through the folder held open where the system can name it so
    // (Linux: /proc/self/fd/N/<name>), else as named. It goes at the end.
    std::string PathFor(const std::string& file) {
        files_.push_back(file);
        const std::string via = os::ReopenPath(folder_->Handle());
        return via.empty() ? folder_->PathOf(file) : via + "/" + file;
    }
    const Folder& Opened() const { return *folder_; }

private:
    const Folder& parent_;
    std::string name_;
    std::unique_ptr<Folder> folder_;
    std::vector<std::string> files_;
};

// The archive of a compress-first run, made in the output's folder. Our
// library writes it by handle into a new file (NewFile: unnamed on Linux,
// marked for deletion by handle on Windows) that is never named, reading the
// source by handle too; a kill leaves nothing of it. A library that takes
// names only writes it named, in a private folder (PrivateFolder), from the
// source's name. The engine reads it through its handle either way.
class CompressedArchive {
public:
    CompressedArchive(const std::string& source, const Folder& folder)
        : name_(ChangeFileExt(ExtractFileName(source), ".lzh")), folder_(folder) {}
    ~CompressedArchive() {
        if (handle_ != os::NoHandle) os::CloseFile(handle_);
    }
    CompressedArchive(const CompressedArchive&) = delete;
    CompressedArchive& operator=(const CompressedArchive&) = delete;

    // Runs the library's "u" command with the source opened as sourceHandle.
    LhaCommandResult Make(LhaMethodChoice method, const std::string& source, os::Handle sourceHandle, void* owner,
                          const LhaProgress& progress) {
        if (LhaTakesHandles()) {
            unnamed_.reset(new NewFile(folder_, name_));
            shown_ = folder_.PathOf(name_);
            return LhaRunCommand(owner, LhaUpdateCommand(method, unnamed_->File().Handle(), sourceHandle), shown_,
                                 source, progress);
        }
        // A library that cannot be loaded is said as such, before a folder is made for it.
        if (!LhaAvailable()) return LhaCommandResult{LhaOutcome::Unavailable, -1, {}};
        named_.reset(new PrivateFolder(folder_));
        shown_ = named_->Opened().PathOf(name_);
        LhaCommandResult made =
            LhaRunCommand(owner, LhaUpdateCommand(method), named_->PathFor(name_), source, progress);
        if (made.outcome == LhaOutcome::Succeeded)
            handle_ = NamingFile(
                shown_, [&] { return named_->Opened().OpenRead(name_); }, IoOperation::Open);
        return made;
    }
    // The archive made, for the engine.
    InputFile Input() { return InputFile(shown_, unnamed_ ? unnamed_->File().Handle() : handle_); }
    // The name the container keeps: the source's own with ".lzh".
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    const Folder& folder_;
    std::string shown_;
    std::unique_ptr<NewFile> unnamed_;
    std::unique_ptr<PrivateFolder> named_;
    os::Handle handle_ = os::NoHandle;  // the named archive, opened once made
};

// The engine's report for one stage of the run; empty without a listener, so
// that the engine copies as it does for nobody.

// The source held open from before the first read to the end of the run: the
// file that is read (through its handle, never its name again) and, when it is to
// be deleted, its state then and its folder, opened now: the deletion goes
// through that folder, not through the name of it again. A source to delete
// is opened without following a link at its name, so that a link swapped in
// is neither read nor deleted.
class SourceWatch {
public:
    SourceWatch(const std::string& source, bool toDelete)
        : handle_(NamingFile(
              source, [&] { return toDelete ? os::OpenReadNoFollow(source) : os::OpenRead(source); },
              IoOperation::Open)),
          known_(os::StateOf(handle_, opened_)) {
        if (!toDelete) return;
        try {
            folder_.reset(new Folder(ExtractFilePath(source)));
        } catch (const IoError&) {
            // A folder that cannot be opened here keeps the source (NotDeleted).
        }
    }
    ~SourceWatch() { os::CloseFile(handle_); }
    SourceWatch(const SourceWatch&) = delete;
    SourceWatch& operator=(const SourceWatch&) = delete;

    // Deletes the source when it is the file that was opened and nothing
    // wrote to it since; otherwise why it stays.
    SourceKept Delete(const std::string& source) {
        os::FileState now;
        if (!known_ || !folder_ || !os::StateOf(handle_, now)) return SourceKept::NotDeleted;
        if (now.size != opened_.size || now.modified != opened_.modified) return SourceKept::Changed;
        switch (os::RemoveIfUnchanged(folder_->Handle(), source, now)) {
        case os::RemoveResult::Removed: return SourceKept::No;
        case os::RemoveResult::Replaced: return SourceKept::Replaced;
        case os::RemoveResult::Changed: return SourceKept::Changed;
        case os::RemoveResult::Failed: break;
        }
        return SourceKept::NotDeleted;
    }

    // The open source, which every step of the run reads.
    os::Handle Handle() const { return handle_; }

private:
    os::Handle handle_;
    os::FileState opened_;
    bool known_;
    std::unique_ptr<Folder> folder_;  // to delete: the source's folder
};

// The folder of the run's output, opened at the start of the run: the paths
// the engine is given reach that folder whatever becomes of its name (Linux:
// /proc/self/fd/N/<name>), so a folder swapped for another or for a link
// meanwhile redirects nothing; on Windows the folder held open cannot be
// renamed or removed. What the run reports names the folder as given.
class RunFolder {
public:
    explicit RunFolder(const std::string& folder) : folder_(folder), given_(folder) {
        via_ = os::ReopenPath(folder_.Handle());
        if (!via_.empty()) via_ += '/';
    }
    // The path the engine writes to for name; the folder itself for "".
    std::string Via(const std::string& name = "") const {
        if (name.empty()) return via_.empty() ? given_ : via_;
        return via_.empty() ? InFolder(given_, name) : via_ + name;
    }
    const Folder& Opened() const { return folder_; }
    // A path as the user named it.
    std::string Shown(const std::string& path) const {
        if (via_.empty() || path.compare(0, via_.size(), via_) != 0) return path;
        return InFolder(given_, path.substr(via_.size()));
    }

private:
    Folder folder_;
    std::string given_;
    std::string via_;
};

// Runs step with every path in what it throws named as the user named it.
template <typename Step>
auto Showing(const std::function<std::string(const std::string&)>& shown, Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const IoError& e) {
        throw IoError(e.Code(), shown(e.Path()), e.Operation());
    }
}

// The paths of an engine's result as the user named them.
void ShowPaths(EngineResult& result, const std::function<std::string(const std::string&)>& shown) {
    result.outputPath = shown(result.outputPath);
    result.system.path = shown(result.system.path);
}

// The container is written and synced to disk: the run has succeeded, and
// the source goes when asked, once the container on disk has the size written.
void FinishEncryption(const std::string& source, const std::string& output, const EncryptOptions& options,
                      SourceWatch& watch, Outcome& result) {
    if (!options.deleteSource) return;
    result.sourceKept = SourceKept::NotDeleted;
    int64_t onDisk = -1;
    std::string modified;
    if (!FileStamp(output, onDisk, modified) || onDisk != result.size) return;
    if (os::IsFileAt(watch.Handle(), output)) return;
    result.sourceKept = watch.Delete(source);
    result.sourceDeleted = result.sourceKept == SourceKept::No;
}

// The archive method of each container format: format 1's self-decrypting programs restore the
// archive on MS-DOS, where the LHA tools of the day read -lh5- and no later method.
LhaMethodChoice ArchiveMethodOf(int format) { return format == 2 ? LhaMethodChoice::Lh7 : LhaMethodChoice::Lh5; }

}  // namespace

ProgressCallback ForStage(const RunProgress& progress, RunStage stage) {
    if (!progress) return {};
    return [&progress, stage](int64_t done, int64_t total) { progress(stage, done, total); };
}

Outcome RunEncryption(const std::string& source, const std::string& output, const std::string& password,
                      const EncryptOptions& options, void* owner, const RunProgress& progress) {
    Outcome outcome;
    outcome.format = options.format;
    outcome.container = output;
    const RunFolder outputFolder(ExtractFilePath(output));
    const std::string into = outputFolder.Via(ExtractFileName(output));
    // Opened before anything reads the source, so that what is read and what
    // is deleted at the end is the file opened here.
    SourceWatch watch(source, options.deleteSource);
    std::unique_ptr<CompressedArchive> compressed;
    InputFile toEncrypt(source, watch.Handle());
    std::string storedName = options.storedName.empty() ? ExtractFileName(source) : options.storedName;
    if (options.compressFirst) {
        compressed.reset(new CompressedArchive(source, outputFolder.Opened()));
        outcome.lha = compressed->Make(ArchiveMethodOf(options.format), source, watch.Handle(), owner,
                                       ForStage(progress, RunStage::Compressing));
        if (outcome.lha.outcome != LhaOutcome::Succeeded) {
            outcome.status = Status::CompressFailed;
            return outcome;
        }
        toEncrypt = compressed->Input();
        if (options.storedName.empty()) storedName = compressed->Name();
    }
    const auto shown = [&](const std::string& path) { return outputFolder.Shown(path); };
    EngineResult written;
    if (options.format == SealedFormat) {
        SealOptions sealing;
        sealing.logN = options.kdfCost;
        sealing.executable = options.makeExecutable;
        sealing.storedName = storedName;
        written = Showing(shown, [&] {
            return EncryptSealed(toEncrypt, into, password, sealing, options.replaceExisting,
                                 ForStage(progress, RunStage::Enciphering));
        });
    } else {
        written = Showing(shown, [&] {
            return EncryptContainer(toEncrypt, into, password, options.makeExecutable, options.replaceExisting,
                                    ForStage(progress, RunStage::Enciphering), storedName);
        });
    }
    ShowPaths(written, shown);
    FromEngine(written, outcome);
    if (outcome.status == Status::OutputExists) outcome.output = output;
    if (outcome.Ok()) FinishEncryption(source, into, options, watch, outcome);
    return outcome;
}

bool IsLzhName(const std::string& name) { return LowerAscii(ExtractFileExt(name)) == ".lzh"; }

Outcome RunDecryption(const std::string& container, const std::string& password, const DecryptOptions& options,
                      void* owner, const RunProgress& progress) {
    Outcome outcome;
    outcome.container = container;
    outcome.inputs.push_back(container);
    outcome.inputs.insert(outcome.inputs.end(), options.otherInputs.begin(), options.otherInputs.end());
    bool executable = false;
    const bool isSealed =
        options.knownFormat != 0 ? options.knownFormat == SealedFormat : IsSealedContainer(container, executable);
    const ProgressCallback restoring = ForStage(progress, RunStage::Restoring);
    // The restore's folder, opened at the start: the target's, the one asked
    // for, or the container's.
    const RunFolder restoreFolder(!options.target.empty()   ? ExtractFilePath(options.target)
                                  : !options.folder.empty() ? options.folder
                                                            : ExtractFilePath(container));
    const std::string target = options.target.empty() ? "" : restoreFolder.Via(ExtractFileName(options.target));
    const std::string folder = options.target.empty() ? restoreFolder.Via() : options.folder;
    const auto shown = [&](const std::string& path) { return restoreFolder.Shown(path); };
    // The other input, when there is one, is the password file: a stored name
    // that leads to it is refused, --force or not, before anything is written.
    const std::string passwordFile = options.otherInputs.empty() ? "" : options.otherInputs.front();
    EngineResult restored = Showing(shown, [&] {
        return isSealed ? DecryptSealed(container, password, target, options.replaceExisting, restoring, folder,
                                        passwordFile)
                        : DecryptContainer(container, password, restoring, options.replaceExisting, target, folder,
                                           passwordFile);
    });
    ShowPaths(restored, shown);
    FromEngine(restored, outcome);
    outcome.format = isSealed ? SealedFormat : OriginalFormat;
    if (outcome.Ok() && options.extract && IsLzhName(outcome.output))
        ExtractRestored(outcome, options.replaceExtracted, owner, progress);
    return outcome;
}

void ExtractRestored(Outcome& outcome, bool replaceExtracted, void* owner, const RunProgress& progress) {
    std::string command = replaceExtracted ? "e -o" : "e";
    for (const std::string& input : outcome.inputs) {
        // A name the command line cannot carry cannot be kept: nothing is extracted.
        if (input.find('"') != std::string::npos) {
            outcome.lha = LhaCommandResult{LhaOutcome::Refused, -1, {}};
            outcome.extract = ExtractStatus::Failed;
            return;
        }
        command += " \"-k" + ExpandFileName(input) + "\"";
    }
    const std::string folder = ExtractFilePath(ExpandFileName(outcome.output));
    try {
        outcome.lha = LhaRunCommand(owner, command, outcome.output, folder, ForStage(progress, RunStage::Extracting));
    } catch (const Cancelled&) {
        outcome.lha.outcome = LhaOutcome::Cancelled;
        outcome.extract = ExtractStatus::Cancelled;
        return;
    }
    switch (outcome.lha.outcome) {
    case LhaOutcome::Succeeded: outcome.extract = ExtractStatus::Extracted; break;
    case LhaOutcome::Cancelled: outcome.extract = ExtractStatus::Cancelled; break;
    default: outcome.extract = ExtractStatus::Failed; break;
    }
}

}  // namespace kagiroku
