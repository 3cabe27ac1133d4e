// Memory for secrets: wiped by the platform's call the compiler cannot drop,
// locked against paging (mlock on POSIX, VirtualLock on Windows), counted per
// page so that two secrets sharing a page keep it locked until both are gone.
#include "engine/core/SecretMemory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <openssl/crypto.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <map>
#include <mutex>

namespace kagiroku {

namespace {

std::uintptr_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uintptr_t>(size) : 4096;
#endif
}

void LockPage(std::uintptr_t page, std::uintptr_t size) {
    void* at = reinterpret_cast<void*>(page);
#ifdef _WIN32
    VirtualLock(at, size);
#else
    mlock(at, size);
#endif
}

void UnlockPage(std::uintptr_t page, std::uintptr_t size) {
    void* at = reinterpret_cast<void*>(page);
#ifdef _WIN32
    VirtualUnlock(at, size);
#else
    munlock(at, size);
#endif
}

std::mutex g_lock;
std::map<std::uintptr_t, int> g_pages;  // locked page -> secrets on it

// Calls f(page) for every page the range touches.
template <class F>
void ForEachPage(const void* data, std::size_t size, F f) {
    static const std::uintptr_t pageSize = PageSize();
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(data) & ~(pageSize - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(data) + size;
    for (std::uintptr_t page = first; page < end; page += pageSize)
        f(page, pageSize);
}

}  // namespace

void Wipe(void* buffer, std::size_t count) {
#ifdef _WIN32
    SecureZeroMemory(buffer, count);
#else
    OPENSSL_cleanse(buffer, count);
#endif
}

// A failure (a limit on locked memory, no privilege) leaves the page as it
// was: the secret still works and is still wiped, only the system may page it.
void LockMemory(const void* data, std::size_t size) {
    if (size == 0) return;
    std::lock_guard<std::mutex> hold(g_lock);
    ForEachPage(data, size, [](std::uintptr_t page, std::uintptr_t pageSize) {
        if (g_pages[page]++ == 0) LockPage(page, pageSize);
    });
}

void UnlockMemory(const void* data, std::size_t size) {
    if (size == 0) return;
    std::lock_guard<std::mutex> hold(g_lock);
    ForEachPage(data, size, [](std::uintptr_t page, std::uintptr_t pageSize) {
        auto found = g_pages.find(page);
        if (found == g_pages.end() || --found->second > 0) return;
        g_pages.erase(found);
        UnlockPage(page, pageSize);
    });
}

WipedBytes::~WipedBytes() {
    // The whole room, not only the bytes in use: a shorter value may have followed a longer one.
    if (bytes.capacity() > 0) {
        bytes.resize(bytes.capacity());
        Wipe(&bytes[0], bytes.size());
    }
    if (locked_) UnlockMemory(locked_, lockedSize_);
}

void WipedBytes::Lock(std::size_t capacity) {
    if (locked_) return;
    if (capacity > bytes.capacity()) {
        // Moved into new room; the old buffer is wiped before it goes.
        std::string room;
        room.reserve(capacity);
        room.assign(bytes);
        bytes.resize(bytes.capacity());
        if (!bytes.empty()) Wipe(&bytes[0], bytes.size());
        bytes.swap(room);
    }
    locked_ = bytes.data();
    lockedSize_ = bytes.capacity() + 1;
    LockMemory(locked_, lockedSize_);
}

}  // namespace kagiroku
