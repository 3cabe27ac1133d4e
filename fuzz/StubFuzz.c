/* Fuzzes the self-decrypting stub's logic on any own file, run in-process on a
   platform of the harness's own: the own file and the restored file live in
   memory, the paths follow the MS-DOS rules ("\" and ":" separators, Shift-JIS
   double-byte characters), and the stub's exit returns to the harness.

   It models the MS-DOS part (STUB_NO_FORMAT2): format 2 is refused there.

   Input: a counted own path, a counted command tail, a counted standard input,
   then the own file's bytes. Invariants: the stub ends with one of its exit
   statuses; it writes only into a file of its own, created new in its own
   folder, which at the end is either renamed onto a plain name in that folder
   (on success only) or removed; what it writes is never more than the body
   the layout gives (exactly that on success); without an output it has said
   why. */
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "stub/Stub.h"

#define CHECK(condition) ((condition) ? (void)0 : Broken(#condition, __LINE__))

enum { OwnHandle = 5, PendingHandle = 6, ConsoleMax = 4096 };

static void Broken(const char* condition, int line) {
    fprintf(stderr, "\nkagiroku fuzz: invariant broken at StubFuzz.c:%d: %s\n", line, condition);
    abort();
}

/* One run's world. */
static struct {
    char ownPath[STUB_TEXT_MAX + 1];
    char tail[STUB_TEXT_MAX + 1];
    const uint8_t* keys;
    size_t keyCount, keyAt;
    const uint8_t* own;
    int32_t ownSize, ownAt;
    int ownOpen;
    char pendingPath[STUB_PATH_ROOM];
    int pendingCreated, pendingOpen, pendingRemoved;
    char outputPath[STUB_PATH_ROOM];
    int outputRenamed;
    int64_t outputBytes;
    char console[ConsoleMax];
    size_t consoleUsed;
    int exitStatus;
    jmp_buf exit;
} world;

const char PlatformSeparators[] = "\\:";
const int PlatformShiftJisPaths = 1;
const uint32_t PlatformPathMax = STUB_TEXT_MAX;

const char* PlatformOwnPath(void) { return world.ownPath; }
const char* PlatformCommandTail(void) { return world.tail; }

void PlatformWrite(const char* bytes, uint32_t n) {
    CHECK(world.consoleUsed + n <= ConsoleMax);
    memcpy(world.console + world.consoleUsed, bytes, n);
    world.consoleUsed += n;
}

void PlatformWritePath(const char* bytes, uint32_t n) { PlatformWrite(bytes, n); }

uint32_t PlatformNameFromStored(const unsigned char* name, uint32_t n, char* out) {
    memcpy(out, name, n);
    return n;
}

int PlatformBeginKeys(void) { return 0; }
int PlatformReadKey(void) { return world.keyAt < world.keyCount ? world.keys[world.keyAt++] : -1; }
void PlatformEndKeys(void) {}

StubFile PlatformOpenRead(const char* path) {
    if (strcmp(path, world.ownPath) != 0 || world.ownOpen) return -2;
    world.ownOpen = 1;
    world.ownAt = 0;
    return OwnHandle;
}

/* Only the own file exists; the folder takes any other name. */
int PlatformRealPath(const char* path, char* real) {
    strcpy(real, path);
    return 1;
}

int PlatformPathState(const char* path) { return strcmp(path, world.ownPath) == 0 ? STUB_REGULAR_FILE : STUB_NOTHING; }

StubFile PlatformCreateNew(const char* path) {
    if (strcmp(path, world.ownPath) == 0) return -STUB_NAME_TAKEN;
    CHECK(!world.pendingCreated);
    CHECK(strlen(path) < sizeof world.pendingPath);
    strcpy(world.pendingPath, path);
    world.pendingCreated = world.pendingOpen = 1;
    return PendingHandle;
}

int32_t PlatformRename(const char* from, const char* to, int replace) {
    CHECK(world.pendingCreated && !world.pendingOpen && !world.pendingRemoved && !world.outputRenamed);
    CHECK(strcmp(from, world.pendingPath) == 0);
    CHECK(!replace && strcmp(to, world.ownPath) != 0);
    CHECK(strlen(to) < sizeof world.outputPath);
    strcpy(world.outputPath, to);
    world.outputRenamed = 1;
    return 0;
}

int32_t PlatformRemove(const char* path) {
    CHECK(world.pendingCreated && !world.pendingOpen && !world.outputRenamed);
    CHECK(strcmp(path, world.pendingPath) == 0);
    world.pendingRemoved = 1;
    return 0;
}

int32_t PlatformFlush(StubFile file) {
    CHECK(file == PendingHandle && world.pendingOpen);
    return 0;
}

void PlatformHoldBreaks(int hold) { (void)hold; }
int PlatformBreakPressed(void) { return 0; }

int32_t PlatformSize(StubFile file) {
    CHECK(file == OwnHandle && world.ownOpen);
    return world.ownSize;
}

int64_t PlatformSize64(StubFile file) { return PlatformSize(file); }

int32_t PlatformSeek(StubFile file, int32_t offset) {
    CHECK(file == OwnHandle && world.ownOpen);
    if (offset < 0) return -22;
    world.ownAt = offset;
    return 0;
}

int32_t PlatformSeek64(StubFile file, int64_t offset) { return PlatformSeek(file, (int32_t)offset); }

int32_t PlatformRead(StubFile file, void* buffer, uint32_t n) {
    CHECK(file == OwnHandle && world.ownOpen);
    int32_t left = world.ownAt < world.ownSize ? world.ownSize - world.ownAt : 0;
    int32_t got = (uint32_t)left < n ? left : (int32_t)n;
    memcpy(buffer, world.own + world.ownAt, (size_t)got);
    world.ownAt += got;
    return got;
}

int32_t PlatformWriteFile(StubFile file, const void* buffer, uint32_t n) {
    (void)buffer;
    CHECK(file == PendingHandle && world.pendingOpen);
    world.outputBytes += n;
    return (int32_t)n;
}

int32_t PlatformClose(StubFile file) {
    if (file == OwnHandle) {
        CHECK(world.ownOpen);
        world.ownOpen = 0;
    } else {
        CHECK(file == PendingHandle && world.pendingOpen);
        world.pendingOpen = 0;
    }
    return 0;
}

int PlatformSameFile(const char* a, const char* b) { return strcmp(a, b) == 0; }

void PlatformExit(int status) {
    world.exitStatus = status;
    longjmp(world.exit, 1);
}

static int IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

/* Length of the own path's folder part by the MS-DOS rules. */
static size_t FolderLength(const char* path) {
    size_t part = 0;
    for (size_t i = 0; path[i];) {
        if (IsLead((uint8_t)path[i]) && path[i + 1]) {
            i += 2;
            continue;
        }
        if (path[i] == '\\' || path[i] == ':') part = i + 1;
        ++i;
    }
    return part;
}

/* A name that stays in its folder: no separator or control byte outside a
   double-byte character, and not "." or "..". */
static int IsPlainName(const char* name) {
    if (!*name || !strcmp(name, ".") || !strcmp(name, "..")) return 0;
    for (size_t i = 0; name[i]; ++i) {
        uint8_t b = (uint8_t)name[i];
        if (IsLead(b) && name[i + 1]) {
            ++i;
            continue;
        }
        if (b < 0x20 || b == '\\' || b == ':' || b == '/') return 0;
    }
    return 1;
}

/* The body size the layout gives, or -1 when the header does not fit. */
static int64_t LayoutBodySize(void) {
    if (world.ownSize < 3) return -1;
    int32_t stub = world.own[world.ownSize - 2] | (world.own[world.ownSize - 1] << 8);
    if (stub + 18 > world.ownSize) return -1;
    return (int64_t)world.ownSize - stub - 21 - world.own[stub + 17];
}

static int ConsoleHas(const char* line) {
    size_t n = strlen(line);
    for (size_t at = 0; at + n <= world.consoleUsed; ++at)
        if (!memcmp(world.console + at, line, n)) return 1;
    return 0;
}

static void CheckRun(int status) {
    CHECK(status == STUB_EXIT_OK || status == STUB_EXIT_IO_FAILURE || status == STUB_EXIT_NO_OUTPUT ||
          status == STUB_EXIT_DAMAGED || status == STUB_EXIT_NEEDS_WINDOWS || status == STUB_EXIT_WRONG_PASSWORD ||
          status == STUB_EXIT_USAGE || status == STUB_EXIT_NO_PASSWORD);
    int64_t body = LayoutBodySize();
    size_t folder = FolderLength(world.ownPath);
    if (world.pendingCreated) {
        /* Its own file, in its own folder; gone or renamed at the end. */
        CHECK(strncmp(world.pendingPath, world.ownPath, folder) == 0);
        CHECK(IsPlainName(world.pendingPath + folder));
        CHECK(!world.pendingOpen && world.pendingRemoved != world.outputRenamed);
        CHECK(world.outputBytes <= body);
    }
    if (world.outputRenamed) {
        CHECK(status == STUB_EXIT_OK);
        CHECK(strncmp(world.outputPath, world.ownPath, folder) == 0);
        CHECK(IsPlainName(world.outputPath + folder));
        CHECK(world.outputBytes == body);
    }
    /* 0 only for a restored file. */
    if (status == STUB_EXIT_OK) CHECK(!world.ownOpen && world.outputRenamed);
    /* A wrong password was said, though the input may end at a later prompt
       (a typed password has more than one try). */
    if (status == STUB_EXIT_WRONG_PASSWORD) CHECK(!world.ownOpen && ConsoleHas("PassWord Error!\r\n"));
}

static void TakeText(char* text, const uint8_t** data, size_t* size) {
    size_t n = *size ? **data : 0;
    if (*size) {
        ++*data;
        --*size;
    }
    if (n > *size) n = *size;
    memcpy(text, *data, n);
    text[n] = 0; /* a text ends at its first zero byte, as a path or tail does */
    *data += n;
    *size -= n;
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    memset(&world, 0, sizeof world);
    TakeText(world.ownPath, &data, &size);
    TakeText(world.tail, &data, &size);
    size_t keys = size ? *data : 0;
    if (size) {
        ++data;
        --size;
    }
    world.keys = data;
    world.keyCount = keys < size ? keys : size;
    data += world.keyCount;
    size -= world.keyCount;
    if (size > INT32_MAX) return 0;
    world.own = data;
    world.ownSize = (int32_t)size;

    if (setjmp(world.exit) == 0) world.exitStatus = StubMain();
    CheckRun(world.exitStatus);
    return 0;
}
