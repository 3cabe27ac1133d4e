// BinaryFile: checked byte I/O with batched system calls over the platform's file handle.
#include "engine/files/BinaryFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "engine/core/IoError.h"
#include "engine/files/FileNames.h"
#include "engine/files/FilePlatform.h"

namespace kagiroku {

namespace {
// Large enough that a 10240-byte block loop costs one system call per 12
// blocks, small enough that the batches of two files stay in the cache.
constexpr int32_t BatchSize = 128 * 1024;
}  // namespace

// The batch buffer serves reads and writes, but never both at once: a read first flushes pending
// writes, and a write first drops the read-ahead.
struct BinaryFile::Impl {
    os::Handle handle = os::NoHandle;
    std::string path;  // named by the failures raised for this file
    std::unique_ptr<std::uint8_t[]> batch;
    // The system's offset runs ahead of this by readTo - readFrom while read-ahead is unread, and
    // behind it by pending while writes wait.
    int64_t position = 0;              // where the caller stands
    int32_t readFrom = 0, readTo = 0;  // unread bytes batch[readFrom..readTo)
    int32_t pending = 0;               // bytes batch[0..pending) not yet written

    // Allocated on first use, so a file that only moves blocks of BatchSize or more never
    // allocates the 128 KiB.
    std::uint8_t* Batch() {
        if (!batch) batch.reset(new std::uint8_t[BatchSize]);
        return batch.get();
    }
    void Require() const {
        if (handle == os::NoHandle) throw IoError(IoFileNotOpen);
    }
    void FlushWrites() {
        if (pending == 0) return;
        const int32_t n = pending;
        // pending is zeroed before writing, so a write that throws does not leave those bytes for
        // Close to write again.
        pending = 0;
        os::WriteAll(handle, batch.get(), n);
    }
    // Gives the system offset back to the caller's position.
    void DropReadAhead() {
        // Once the read-ahead is used up, the system offset already equals position and no seek is
        // needed.
        if (readTo == readFrom) {
            readFrom = readTo = 0;
            return;
        }
        readFrom = readTo = 0;
        os::SeekTo(handle, position);
    }
    int32_t ReadBatched(std::uint8_t* out, int32_t count);
    void WriteBatched(const std::uint8_t* in, int32_t count);
};

int32_t BinaryFile::Impl::ReadBatched(std::uint8_t* out, int32_t count) {
    FlushWrites();
    int32_t done = 0;
    while (done < count) {
        if (readFrom == readTo) {
            const int32_t want = count - done;
            // Reads of at least a batch go straight into out. For count 300000 with an empty
            // buffer, a ReadSome returning 200000 leaves 100000, which then goes through the
            // batch.
            if (want >= BatchSize) {
                readFrom = readTo = 0;
                const int32_t got = os::ReadSome(handle, out + done, want);
                // ReadSome returning 0 marks the end of the file; the short count goes back to the
                // caller, and ReadExact turns it into IoReadBeyondEnd.
                if (got == 0) break;
                done += got;
                position += got;
                continue;
            }
            readFrom = 0;
            readTo = os::ReadSome(handle, Batch(), BatchSize);
            if (readTo == 0) break;
        }
        const int32_t n = std::min(count - done, readTo - readFrom);
        std::memcpy(out + done, batch.get() + readFrom, static_cast<std::size_t>(n));
        readFrom += n;
        done += n;
        position += n;
    }
    return done;
}

void BinaryFile::Impl::WriteBatched(const std::uint8_t* in, int32_t count) {
    DropReadAhead();
    // With pending 100000 and count 40000, 140000 exceeds BatchSize: the batch is flushed and the
    // 40000 bytes are buffered. Flushing before a direct write keeps the bytes in file order.
    if (pending + count > BatchSize) FlushWrites();
    if (count >= BatchSize) {
        os::WriteAll(handle, in, count);
    } else {
        std::memcpy(Batch() + pending, in, static_cast<std::size_t>(count));
        pending += count;
    }
    position += count;
}

BinaryFile::BinaryFile() : impl_(new Impl) {}

// Failures are swallowed here; only a direct call to Close reports them.
BinaryFile::~BinaryFile() {
    try {
        Close();
    } catch (...) {
        // An explicit Close() reports failures; a destructor cannot.
    }
    delete impl_;
}

void BinaryFile::OpenRead(const std::string& path) {
    // Closing first flushes and closes any earlier file; if the open then throws, this object
    // stays closed.
    Close();
    impl_->handle = NamingFile(
        path, [&] { return os::OpenRead(path); }, IoOperation::Open);
    impl_->path = path;
    impl_->position = 0;
}

void BinaryFile::OpenInput(const InputFile& input) {
    if (input.handle == os::NoHandle) return OpenRead(input.path);
    // A duplicate leaves the caller's handle open after this file closes, and Seek(0) starts
    // reading at the beginning whatever the handle's offset.
    Adopt(NamingFile(
              input.path, [&] { return os::Duplicate(input.handle); }, IoOperation::Open),
          input.path);
    Seek(0);
}

bool IsInputFile(const InputFile& input, const std::string& path) {
    // Compares by handle when the input has one, by name otherwise.
    return input.handle == os::NoHandle ? SameFile(input.path, path) : os::IsFileAt(input.handle, path);
}

void BinaryFile::Create(const std::string& path) {
    Close();
    impl_->handle = NamingFile(
        path, [&] { return os::Create(path); }, IoOperation::Create);
    impl_->path = path;
    impl_->position = 0;
}

void BinaryFile::CreateNew(const std::string& path) {
    Close();
    impl_->handle = NamingFile(
        path, [&] { return os::CreateNew(path); }, IoOperation::Create);
    impl_->path = path;
    impl_->position = 0;
}

void BinaryFile::Adopt(std::intptr_t handle, const std::string& path) {
    Close();
    // The handle becomes this object's to close.
    impl_->handle = handle;
    impl_->path = path;
    impl_->position = 0;
}

std::intptr_t BinaryFile::Handle() {
    // Flushed first, so the handle shows every byte written so far.
    if (impl_->handle != os::NoHandle) NamingFile(impl_->path, [&] { impl_->FlushWrites(); });
    return impl_->handle;
}

void BinaryFile::ReadExact(void* buffer, int32_t count) {
    impl_->Require();
    if (count <= 0) return;
    if (NamingFile(
            impl_->path, [&] { return impl_->ReadBatched(static_cast<std::uint8_t*>(buffer), count); },
            IoOperation::Read) != count)
        throw IoError(IoReadBeyondEnd, impl_->path, IoOperation::Read);
}

int32_t BinaryFile::Read(void* buffer, int32_t count) {
    impl_->Require();
    if (count <= 0) return 0;
    return NamingFile(
        impl_->path, [&] { return impl_->ReadBatched(static_cast<std::uint8_t*>(buffer), count); }, IoOperation::Read);
}

void BinaryFile::Write(const void* buffer, int32_t count) {
    impl_->Require();
    if (count <= 0) return;
    NamingFile(
        impl_->path, [&] { impl_->WriteBatched(static_cast<const std::uint8_t*>(buffer), count); }, IoOperation::Write);
}

void BinaryFile::WriteAt(const void* buffer, int32_t count, int64_t offset) {
    impl_->Require();
    if (count <= 0) return;
    // Goes straight to the system at offset, leaving the batch and position as they are.
    NamingFile(
        impl_->path, [&] { os::WriteAllAt(impl_->handle, buffer, count, offset); }, IoOperation::Write);
}

void BinaryFile::Seek(int64_t offset) {
    impl_->Require();
    if (offset < 0) throw IoError(IoNegativeSeek, impl_->path, IoOperation::Seek);
    Impl& f = *impl_;
    f.FlushWrites();
    // A target inside the read-ahead is served from it.
    const int64_t batchStart = f.position - f.readFrom;
    // The upper bound is inclusive: offset batchStart + readTo empties the read-ahead, and the
    // system offset is already there.
    if (f.readTo > 0 && offset >= batchStart && offset <= batchStart + f.readTo) {
        f.readFrom = static_cast<int32_t>(offset - batchStart);
        f.position = offset;
        return;
    }
    f.readFrom = f.readTo = 0;
    os::SeekTo(f.handle, offset);
    f.position = offset;
}

int32_t BinaryFile::Size() {
    impl_->Require();
    // Pending writes are flushed first so that the size counts them; a file beyond INT32_MAX bytes
    // raises IoFormatLimit.
    impl_->FlushWrites();
    const int64_t size = os::FileSize(impl_->handle);
    if (size > INT32_MAX) throw IoError(IoFormatLimit, impl_->path, IoOperation::Measure);
    return static_cast<int32_t>(size);
}

int64_t BinaryFile::Size64() {
    impl_->Require();
    impl_->FlushWrites();
    return os::FileSize(impl_->handle);
}

void BinaryFile::Sync() {
    impl_->Require();
    NamingFile(impl_->path, [&] {
        impl_->FlushWrites();
        // The flush must come before Sync, or the batched bytes would not reach the disk.
        os::Sync(impl_->handle);
    });
}

void BinaryFile::Close() {
    Impl& f = *impl_;
    if (f.handle == os::NoHandle) return;
    const os::Handle handle = f.handle;
    // The handle is cleared before the flush, so a failed flush still leaves this object closed
    // and a later Close, or the destructor, does nothing.
    f.handle = os::NoHandle;
    f.readFrom = f.readTo = 0;
    try {
        const int32_t n = f.pending;
        f.pending = 0;
        if (n > 0)
            NamingFile(
                f.path, [&] { os::WriteAll(handle, f.batch.get(), n); }, IoOperation::Write);
    } catch (...) {
        // On a failed flush the handle is still closed, and the write error is the one that
        // propagates.
        os::CloseFile(handle);
        throw;
    }
    // CloseFile returns a nonzero code on failure.
    if (const int32_t code = os::CloseFile(handle)) throw IoError(code, f.path, IoOperation::Close);
}

bool BinaryFile::IsOpen() const { return impl_->handle != os::NoHandle; }

}  // namespace kagiroku
