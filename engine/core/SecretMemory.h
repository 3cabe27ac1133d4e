// Memory for secrets: wiped when it goes, kept out of swap where the system
// allows.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace kagiroku {

// Overwrites count bytes so the compiler cannot drop it (OPENSSL_cleanse,
// SecureZeroMemory).
void Wipe(void* buffer, std::size_t count);

// A byte string that is wiped when it goes: passwords, keys, plaintext names.
struct WipedBytes {
    std::string bytes;
    WipedBytes() = default;
    explicit WipedBytes(std::string text) : bytes(std::move(text)) {}
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes();

    // Keeps the bytes' room, made at least capacity bytes long first, locked
    // in memory (see LockMemory) until this goes. The bytes must then stay
    // within that room: fill them with assign, append or push_back, never by
    // assigning another string (which would bring its own buffer).
    void Lock(std::size_t capacity = 0);

private:
    const void* locked_ = nullptr;
    std::size_t lockedSize_ = 0;
};

// Keeps the pages of [data, data + size) in memory, never written to swap
// (mlock, VirtualLock), where the system allows; a refusal (a limit on locked
// memory) is tolerated. Pages are counted: each LockMemory needs its
// UnlockMemory with the same range.
void LockMemory(const void* data, std::size_t size);
void UnlockMemory(const void* data, std::size_t size);

}  // namespace kagiroku
