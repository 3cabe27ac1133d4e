/* The stub's MS-DOS platform layer: every service goes through one int 21h
   gate; the command tail and the own path are copied from the PSP and the
   environment block into the program's one segment at start. */
#include <stdint.h>

#include "stub/Stub.h"

const char PlatformSeparators[] = "\\:";
const int PlatformShiftJisPaths = 1;
const uint32_t PlatformPathMax = STUB_TEXT_MAX;

/* Set by the start-up code: the segment of the program segment prefix. */
uint16_t DosPspSegment;

static char commandTail[128];
static char ownPath[STUB_TEXT_MAX + 1];
static int keysFromConsole;

typedef struct {
    uint16_t ax, bx, cx, dx, si, di;
} DosRegs;

/* The gate: loads the registers, raises int 21h and stores them back.
   Returns nonzero when DOS reports a failure (carry set, code in ax). */
static __attribute__((noinline)) int Int21(DosRegs* r) {
    uint16_t ax = r->ax, bx = r->bx, cx = r->cx, dx = r->dx, si = r->si, di = r->di;
    uint8_t carry;
    __asm__ volatile("int $0x21\n\tsetc %0"
                     : "=m"(carry), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di)
                     :
                     : "memory", "cc");
    r->ax = ax;
    r->bx = bx;
    r->cx = cx;
    r->dx = dx;
    return carry;
}

static uint16_t Near(const void* p) { return (uint16_t)(uintptr_t)p; }

/* One call whose answer is ax: the answer, or the DOS error code negated. */
static int32_t Dos(uint16_t ax, uint16_t bx, uint16_t cx, const void* dx) {
    DosRegs r = {ax, bx, cx, Near(dx), 0, 0};
    return Int21(&r) ? -(int32_t)r.ax : (int32_t)r.ax;
}

/* lseek (int 21h, 42h): moves to offset from the given origin; the new position. */
static int32_t DosSeek(StubFile file, uint8_t origin, int32_t offset) {
    DosRegs r = {(uint16_t)(0x4200 | origin), (uint16_t)file, (uint16_t)(offset >> 16), (uint16_t)offset, 0, 0};
    if (Int21(&r)) return -(int32_t)r.ax;
    return (int32_t)(((uint32_t)r.dx << 16) | r.ax);
}

static uint8_t FarPeek(uint16_t segment, uint16_t offset) {
    uint8_t value;
    __asm__ volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "r"((uint32_t)offset));
    return value;
}

/* Copies bytes from segment:offset until a NUL or stop byte, at most max. */
static void CopyFar(char* to, uint16_t segment, uint16_t offset, uint32_t max, uint8_t stop) {
    uint32_t n = 0;
    for (uint8_t b; n < max && (b = FarPeek(segment, (uint16_t)(offset + n))) && b != stop; ++n)
        to[n] = (char)b;
    to[n] = 0;
}

static void ReadStartInfo(void) {
    uint32_t tailLength = FarPeek(DosPspSegment, 0x80);
    CopyFar(commandTail, DosPspSegment, 0x81, tailLength < 127 ? tailLength : 127, '\r');
    /* The own path follows the environment's NUL-ended strings, their empty
       closing string and a word count. */
    uint16_t env = (uint16_t)(FarPeek(DosPspSegment, 0x2C) | (FarPeek(DosPspSegment, 0x2D) << 8));
    uint16_t at = 0;
    while (FarPeek(env, at)) {
        while (FarPeek(env, at))
            ++at;
        ++at;
    }
    CopyFar(ownPath, env, (uint16_t)(at + 3), STUB_TEXT_MAX, 0);
}

const char* PlatformOwnPath(void) { return ownPath; }

const char* PlatformCommandTail(void) { return commandTail; }

void PlatformWrite(const char* bytes, uint32_t n) { Dos(0x4000, 1, (uint16_t)n, bytes); }

uint32_t PlatformNameFromStored(const unsigned char* name, uint32_t n, char* out) {
    for (uint32_t i = 0; i < n; ++i)
        out[i] = (char)name[i];
    return n;
}

void PlatformWritePath(const char* bytes, uint32_t n) { PlatformWrite(bytes, n); }

int PlatformBeginKeys(void) {
    DosRegs r = {0x4400, 0, 0, 0, 0, 0};
    /* A device that is the console's input: keys come unechoed through 07h. */
    keysFromConsole = !Int21(&r) && (r.dx & 0x81) == 0x81;
    return keysFromConsole;
}

int PlatformReadKey(void) {
    if (!keysFromConsole) {
        unsigned char c = 0;
        return Dos(0x3F00, 0, 1, &c) == 1 ? c : -1;
    }
    for (;;) {
        uint8_t c = (uint8_t)Dos(0x0700, 0, 0, 0);
        if (c) return c;
        Dos(0x0700, 0, 0, 0); /* the scan code of an extended key */
    }
}

void PlatformEndKeys(void) {}

void PlatformHoldBreaks(int hold) { (void)hold; }

int PlatformBreakPressed(void) { return 0; }

StubFile PlatformOpenRead(const char* path) {
    return Dos(0x3D40, 0, 0, path); /* read-only, other programs not locked out */
}

StubFile PlatformCreateNew(const char* path) {
    return Dos(0x5B00, 0, 0, path); /* create new: fails with 50h when the name exists */
}

int PlatformPathState(const char* path) {
    DosRegs r = {0x4300, 0, 0, Near(path), 0, 0}; /* the attributes: opens nothing */
    if (Int21(&r)) return r.ax == 2 ? STUB_NOTHING : STUB_OTHER;
    return r.cx & 0x18 ? STUB_OTHER : STUB_REGULAR_FILE; /* a directory or the volume label */
}

int32_t PlatformRemove(const char* path) {
    int32_t r = Dos(0x4100, 0, 0, path);
    return r < 0 ? r : 0;
}

int32_t PlatformRename(const char* from, const char* to, int replace) {
    /* MS-DOS renames only onto a free name: a file given way to goes first. */
    if (replace) {
        int32_t gone = PlatformRemove(to);
        if (gone < 0 && gone != -2) return gone;
    }
    DosRegs r = {0x5600, 0, 0, Near(from), 0, Near(to)};
    return Int21(&r) ? -(int32_t)r.ax : 0;
}

int32_t PlatformFlush(StubFile file) {
    (void)file; /* closing the file writes it out */
    return 0;
}

int32_t PlatformSize(StubFile file) { return DosSeek(file, 2, 0); }

int32_t PlatformSeek(StubFile file, int32_t offset) {
    int32_t at = DosSeek(file, 0, offset);
    return at < 0 ? at : 0;
}

int64_t PlatformSize64(StubFile file) { return PlatformSize(file); }

int32_t PlatformSeek64(StubFile file, int64_t offset) { return PlatformSeek(file, (int32_t)offset); }

int32_t PlatformRead(StubFile file, void* buffer, uint32_t n) {
    return Dos(0x3F00, (uint16_t)file, (uint16_t)n, buffer);
}

int32_t PlatformWriteFile(StubFile file, const void* buffer, uint32_t n) {
    return Dos(0x4000, (uint16_t)file, (uint16_t)n, buffer);
}

int32_t PlatformClose(StubFile file) {
    int32_t r = Dos(0x3E00, (uint16_t)file, 0, 0);
    return r < 0 ? r : 0;
}

/* TRUENAME (int 21h, 60h): the system's canonical form of a path. */
static int TrueName(const char* path, char* canonical) {
    DosRegs r = {0x6000, 0, 0, 0, Near(path), Near(canonical)};
    return !Int21(&r);
}

int PlatformRealPath(const char* path, char* real) {
    static char canonical[128];
    if (!TrueName(path, canonical)) return 0;
    uint32_t n = 0;
    while ((real[n] = canonical[n]) != 0)
        ++n;
    return 1;
}

int PlatformSameFile(const char* a, const char* b) {
    static char ta[128], tb[128];
    if (!TrueName(a, ta) || !TrueName(b, tb)) return 0;
    uint32_t i = 0;
    while (ta[i] && ta[i] == tb[i])
        ++i;
    return ta[i] == tb[i];
}

void PlatformExit(int status) {
    for (;;)
        Dos((uint16_t)(0x4C00 | (status & 0xFF)), 0, 0, 0);
}

/* Entered from the start-up code with the segments set and the block zeroed. */
void DosMain(void) __attribute__((noreturn));
void DosMain(void) {
    ReadStartInfo();
    PlatformExit(StubMain());
}
