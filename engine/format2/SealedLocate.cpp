// Where a format-2 container lies: at the start of a file or stream, or
// behind a self-decrypting stub (an executable), whose size only the last two
// bytes tell.
#include <algorithm>

#include "engine/format/ImageBounds.h"
#include "engine/format2/SealedParts.h"

namespace kagiroku {
namespace sealed {

namespace {

bool HasMagicAt(BinaryFile& file, int64_t offset) {
    std::uint8_t magic[KR2_MAGIC_SIZE];
    file.Seek(offset);
    return file.Read(magic, KR2_MAGIC_SIZE) == KR2_MAGIC_SIZE && std::equal(magic, magic + KR2_MAGIC_SIZE, KR2_MAGIC);
}

int ReadFromHead(void* context, uint64_t offset, unsigned char* bytes, uint32_t n) {
    const auto& head = *static_cast<const std::vector<std::uint8_t>*>(context);
    if (offset > head.size() || head.size() - offset < n) return 0;
    std::copy_n(head.begin() + static_cast<std::ptrdiff_t>(offset), n, bytes);
    return 1;
}

// Where a container starts in a stream's first bytes: 0 when they start with
// the magic; for a program in front ("MZ"), the end of the image its own
// headers give when the magic stands there (a damaged header behind it is
// then read and told as such, as from a file), else the first offset below
// 64 KiB where a header passes its version and check value (a stub of
// another make); -1 for none.
int64_t FindStreamContainer(const std::vector<std::uint8_t>& head, bool& byHeaders) {
    byHeaders = false;
    if (head.size() >= KR2_MAGIC_SIZE && StartsWithMagic(head.data())) return 0;
    if (head.size() < 2 || head[0] != 'M' || head[1] != 'Z') return -1;
    // The reader only reads through the context.
    const uint32_t image = kr_image_size(ReadFromHead, const_cast<std::vector<std::uint8_t>*>(&head));
    if (image > 0 && image + KR2_MAGIC_SIZE <= head.size() && StartsWithMagic(head.data() + image)) {
        byHeaders = true;
        return image;
    }
    for (std::size_t t = 1; t <= 0xFFFF && t + HeaderSize <= head.size(); ++t) {
        const std::uint8_t* h = head.data() + t;
        if (StartsWithMagic(h) && h[KR2_VERSION_OFFSET] == KR2_VERSION && HeaderCheckHolds(h))
            return static_cast<int64_t>(t);
    }
    return -1;
}

}  // namespace

bool Locate(BinaryFile& file, Span& span) {
    const int64_t size = file.Size64();
    if (HasMagicAt(file, 0)) {
        span = {false, 0, size};
        return true;
    }
    if (size < static_cast<int64_t>(HeaderSize) + KR2_STUB_SIZE_SIZE) return false;
    std::uint8_t trailer[KR2_STUB_SIZE_SIZE];
    file.Seek(size - KR2_STUB_SIZE_SIZE);
    file.ReadExact(trailer, KR2_STUB_SIZE_SIZE);
    const int64_t stub = kr_stub_size(trailer);
    if (stub == 0 || stub + static_cast<int64_t>(HeaderSize) + KR2_STUB_SIZE_SIZE > size) return false;
    if (!HasMagicAt(file, stub)) return false;
    span = {true, stub, size - KR2_STUB_SIZE_SIZE};
    return true;
}

int64_t PlainSize(int64_t payload) {
    if (payload < static_cast<int64_t>(TagSize)) return -1;
    const int64_t chunks = (payload + SealedChunkSize - 1) / static_cast<int64_t>(SealedChunkSize);
    const int64_t rest = payload - (chunks - 1) * static_cast<int64_t>(SealedChunkSize);
    if (rest < static_cast<int64_t>(TagSize)) return -1;
    return payload - chunks * static_cast<int64_t>(TagSize);
}

std::size_t HeldSource::Read(std::uint8_t* buffer, std::size_t count) {
    if (pending_.size() - at_ < count + holdBack_ && !ended_) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at_));
        at_ = 0;
        const std::size_t have = pending_.size();
        pending_.resize(std::max(have, count + holdBack_));
        const std::size_t got = ReadFull(rest_, pending_.data() + have, pending_.size() - have);
        ended_ = have + got < pending_.size();
        pending_.resize(have + got);
    }
    const std::size_t left = pending_.size() - at_;
    const std::size_t give = left > holdBack_ ? std::min(count, left - holdBack_) : 0;
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(at_), give, buffer);
    at_ += give;
    return give;
}

bool HeldSource::Held(std::vector<std::uint8_t>& held) const {
    if (!ended_ || pending_.size() - at_ != holdBack_) return false;
    held.assign(pending_.begin() + static_cast<std::ptrdiff_t>(at_), pending_.end());
    return true;
}

std::size_t TailKeeper::Read(std::uint8_t* buffer, std::size_t count) {
    const std::size_t got = ended_ ? 0 : inner_.Read(buffer, count);
    if (got == 0 && count > 0) ended_ = true;
    const std::size_t keep = std::min<std::size_t>(got, ring_.size());
    for (std::size_t i = got - keep; i < got; ++i)
        ring_[(total_ + i) % ring_.size()] = buffer[i];
    total_ += got;
    return got;
}

bool TailKeeper::ReadToEnd(uint64_t limit) {
    std::uint8_t scrap[4096];
    while (!ended_ && limit > 0) {
        const std::size_t got = Read(scrap, static_cast<std::size_t>(std::min<uint64_t>(sizeof scrap, limit)));
        limit -= got;
    }
    if (!ended_) {
        // A stream that has exactly reached the limit may end right there.
        std::uint8_t one;
        Read(&one, 1);
    }
    return ended_;
}

std::vector<std::uint8_t> TailKeeper::Tail() const {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(total_, ring_.size()));
    std::vector<std::uint8_t> tail(n);
    for (std::size_t i = 0; i < n; ++i)
        tail[i] = ring_[(total_ - n + i) % ring_.size()];
    return tail;
}

int64_t LocateInStream(ByteSource& sealed, std::vector<std::uint8_t>& head, bool& byHeaders) {
    // The plain variant starts with the magic; the executable one with the
    // stub: the header is found by content in the first 64 KiB.
    head.assign(KR2_MAGIC_SIZE, 0);
    head.resize(ReadFull(sealed, head.data(), head.size()));
    if (head.size() == KR2_MAGIC_SIZE && !StartsWithMagic(head.data()) && head[0] == 'M' && head[1] == 'Z') {
        head.resize(0xFFFF + HeaderSize);
        head.resize(KR2_MAGIC_SIZE + ReadFull(sealed, head.data() + KR2_MAGIC_SIZE, head.size() - KR2_MAGIC_SIZE));
    }
    const int64_t start = FindStreamContainer(head, byHeaders);
    if (start >= 0) head.erase(head.begin(), head.begin() + start);
    return start;
}

}  // namespace sealed
}  // namespace kagiroku
