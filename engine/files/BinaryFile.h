// BinaryFile: one open byte file, read and written with checked operations.
#pragma once

#include <cstdint>
#include <string>

namespace kagiroku {

// A file a run reads: its path, which names it in messages, and, where the
// caller holds it open already, that handle. The file is then read through a
// duplicate of the handle from its start, and the name is never opened again:
// what is read is the file the caller opened and checked, whatever became of
// its name since.
struct InputFile {
    InputFile(const std::string& named) : path(named) {}  // opened by its name
    InputFile(const char* named) : path(named) {}
    InputFile(const std::string& named, std::intptr_t open) : path(named), handle(open) {}
    std::string path;
    std::intptr_t handle = -1;
};

// Whether path leads to the input's file (SameFile, or the open handle's
// file itself).
bool IsInputFile(const InputFile& input, const std::string& path);

// Every failure raises IoError. Files are opened so that other programs may
// still read, write and delete them (Windows: FILE_SHARE_READ | WRITE | DELETE;
// POSIX descriptors never lock). Paths are in the platform's encoding.
//
// Beneath the byte-level operations the file batches its system calls: reads
// are served from a read-ahead buffer and writes are gathered before they go to
// the system (128 KiB each). What a caller sees is exactly an
// unbuffered file: positions, sizes, end-of-file and errors behave the same,
// except that a failing write may be reported by a later write, Size(), Seek()
// or Close() (Close() then raises; the destructor swallows it).
class BinaryFile {
public:
    BinaryFile();
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    // Opens an existing file for reading only.
    void OpenRead(const std::string& path);
    // Opens an input for reading from its start: a duplicate of its handle,
    // else its path.
    void OpenInput(const InputFile& input);
    // Creates a file for writing, truncating an existing file of that name.
    void Create(const std::string& path);

    // Creates a new file exclusively (see os::CreateNew): IoError(IoFileExists)
    // when the name exists, which is then left untouched.
    void CreateNew(const std::string& path);

    // Takes an open handle (a file made by NewFile) as this file's own; path
    // names it in failures.
    void Adopt(std::intptr_t handle, const std::string& path);
    // The open handle (a descriptor, a HANDLE) after what was written went to
    // the system; -1 when closed.
    std::intptr_t Handle();

    // Strict read: exactly count bytes, or IoError(IoReadBeyondEnd).
    void ReadExact(void* buffer, int32_t count);
    // Lenient read: up to count bytes; returns how many, 0 at the end of file.
    int32_t Read(void* buffer, int32_t count);
    // Writes count bytes; a short write raises IoError.
    void Write(const void* buffer, int32_t count);
    // Writes count bytes at offset, beside the position (which stays where it
    // was: Seek before the next Write). Several threads may write so at once
    // once what Write gathered went out (Handle()), with no other call meanwhile.
    void WriteAt(const void* buffer, int32_t count, int64_t offset);
    // Moves to an absolute offset; a negative offset raises IoError.
    void Seek(int64_t offset);
    // The file's size; IoError(IoFormatLimit) when it does not fit 32 bits.
    int32_t Size();
    // The file's size, without the 2 GiB limit.
    int64_t Size64();
    // Writes what is gathered and pushes the file's data to the disk.
    void Sync();

    // Flushes and closes; a failing flush raises IoError. Closing twice is fine.
    void Close();
    bool IsOpen() const;

    struct Impl;

private:
    Impl* impl_;
};

}  // namespace kagiroku
