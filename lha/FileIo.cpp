// Buffered reading and writing over a NativeFile.
#include "lha/FileIo.h"

#include <algorithm>
#include <cstring>

namespace kagiroku {

// The file is moved to its start so that position_, which begins at 0, matches it.
FileReader::FileReader(NativeFile& file, size_t bufferSize) : file_(file), buffer_(bufferSize) { file_.Seek(0); }

size_t FileReader::Read(uint8_t* data, size_t n) {
    if (begin_ == end_) {
        // Large reads bypass the buffer.
        begin_ = end_ = 0;
        // With the buffer empty, a request at least as large as the buffer (64 KiB by default)
        // goes straight to the file without a copy.
        if (n >= buffer_.size()) {
            const size_t got = file_.Read(data, n);
            position_ += got;
            return got;
        }
        end_ = file_.Read(buffer_.data(), buffer_.size());
        if (end_ == 0) return 0;
    }
    // Hands out only what is buffered, so a Read may return fewer than n bytes before the end.
    const size_t take = std::min(n, end_ - begin_);
    std::memcpy(data, buffer_.data() + begin_, take);
    begin_ += take;
    position_ += take;
    return take;
}

bool FileReader::ReadExact(uint8_t* data, size_t n) {
    while (n > 0) {
        const size_t got = Read(data, n);
        if (got == 0) return false;
        data += got;
        n -= got;
    }
    return true;
}

void FileReader::Seek(uint64_t offset) {
    // A target inside the buffered bytes needs no system call.
    const uint64_t bufferStart = position_ - begin_;
    // bufferStart is the file offset of buffer_[0]. With the buffer at 65536 and end_ = 65536,
    // offset 100000 gives begin_ = 34464. An offset exactly at the buffer's end is also kept,
    // because the file already stands there.
    if (end_ > 0 && offset >= bufferStart && offset <= bufferStart + end_) {
        begin_ = static_cast<size_t>(offset - bufferStart);
    } else {
        file_.Seek(offset);
        begin_ = end_ = 0;
    }
    position_ = offset;
}

size_t LimitedSource::Read(uint8_t* data, size_t n) {
    // After `limit` bytes it reports the end, even if the inner source has more.
    if (left_ < n) n = static_cast<size_t>(left_);
    if (n == 0) return 0;
    const size_t got = inner_.Read(data, n);
    left_ -= got;
    return got;
}

FileWriter::FileWriter(NativeFile& file, size_t bufferSize) : file_(file), buffer_(bufferSize) {}

void FileWriter::Write(const uint8_t* data, size_t n) {
    position_ += n;
    // position_ counts bytes accepted, buffered or not. Flushing before a direct write keeps the
    // bytes in order.
    if (used_ + n > buffer_.size()) {
        Flush();
        if (n >= buffer_.size()) {
            file_.Write(data, n);
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, data, n);
    used_ += n;
}

void FileWriter::Flush() {
    if (used_ > 0) file_.Write(buffer_.data(), used_);
    used_ = 0;
}

void FileWriter::Seek(uint64_t offset) {
    // Buffered bytes must reach the file at their old offset before the file moves.
    Flush();
    file_.Seek(offset);
    position_ = offset;
}

}  // namespace kagiroku
