/* The stub as a POSIX console program, for tests: the same logic as the
   MS-DOS image, with its own path taken from argv[0] and "/" as separator. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "stub/StubPlatformPosix.h"
#include "stub/Stub.h"

const char PlatformSeparators[] = "/";
/* Stored names reach paths byte for byte on this build: PlatformNameFromStored copies them without
   any conversion. */
const int PlatformShiftJisPaths = 0;
const uint32_t PlatformPathMax = STUB_TEXT_MAX;

/* Stays "" when argc is 0, so PlatformOwnPath returns an empty string rather than NULL. */
static const char* ownPath = "";
/* The words joined by blanks, cut like the MS-DOS command tail is. */
static char commandTail[1024];
/* savedTerminal holds the mode from before PlatformBeginKeys. terminalChanged lets PlatformEndKeys
   restore it only once, and makes an EndKeys with no BeginKeys do nothing. */
static struct termios savedTerminal;
static int terminalChanged;

const char* PlatformOwnPath(void) { return ownPath; }

const char* PlatformCommandTail(void) { return commandTail; }

void PlatformWrite(const char* bytes, uint32_t n) {
    /* write may take fewer bytes than asked, so the loop advances by what it took. EINTR is
       retried, but an error or a zero-byte write drops the rest silently. */
    while (n) {
        ssize_t w = write(1, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        bytes += w;
        n -= (uint32_t)w;
    }
}

uint32_t PlatformNameFromStored(const unsigned char* name, uint32_t n, char* out) {
    /* The caller's out must have room for n bytes; the result is always n. */
    for (uint32_t i = 0; i < n; ++i)
        out[i] = (char)name[i];
    return n;
}

void PlatformWritePath(const char* bytes, uint32_t n) { PlatformWrite(bytes, n); }

int PlatformBeginKeys(void) {
    /* Returns 0 when standard input is not a terminal, for example a pipe. Keys are then read as
       plain bytes, with no mode to restore. */
    if (!isatty(0) || tcgetattr(0, &savedTerminal) != 0) return 0;
    struct termios keys = savedTerminal;
    /* Keys arrive one by one, unechoed; Ctrl-C arrives as a byte. */
    keys.c_lflag &= ~(tcflag_t)(ECHO | ICANON | ISIG | IEXTEN);
    /* VMIN 1 with VTIME 0 makes each read block until at least one byte arrives. */
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    /* On failure terminalChanged stays 0, so PlatformEndKeys leaves the terminal alone. */
    if (tcsetattr(0, TCSANOW, &keys) != 0) return 0;
    terminalChanged = 1;
    return 1;
}

int PlatformReadKey(void) {
    unsigned char c;
    for (;;) {
        ssize_t r = read(0, &c, 1);
        if (r == 1) return c;
        if (r < 0 && errno == EINTR) continue;
        /* End of input (read returns 0) and any error other than EINTR both come back as -1.
           Otherwise the result is a byte from 0 to 255. */
        return -1;
    }
}

void PlatformEndKeys(void) {
    if (terminalChanged) tcsetattr(0, TCSANOW, &savedTerminal);
    terminalChanged = 0;
}

/* Only NoteBreak writes this, so once set it stays set for the rest of the run. */
static volatile sig_atomic_t breakPressed;
static struct sigaction savedInterrupt, savedTerminate;

static void NoteBreak(int signal) {
    (void)signal;
    breakPressed = 1;
}

void PlatformHoldBreaks(int hold) {
    /* sa_flags is 0 (no SA_RESTART), so a signal interrupts blocked reads and writes with EINTR,
       which the loops here retry. Release restores the actions that hold saved, so the two calls
       must pair. */
    if (hold) {
        struct sigaction note;
        memset(&note, 0, sizeof note);
        note.sa_handler = NoteBreak;
        sigemptyset(&note.sa_mask);
        sigaction(SIGINT, &note, &savedInterrupt);
        sigaction(SIGTERM, &note, &savedTerminate);
    } else {
        sigaction(SIGINT, &savedInterrupt, NULL);
        sigaction(SIGTERM, &savedTerminate, NULL);
    }
}

int PlatformBreakPressed(void) { return breakPressed; }

StubFile PlatformOpenRead(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

StubFile PlatformCreateNew(const char* path) {
    /* O_EXCL makes creation fail if the name exists, and O_NOFOLLOW refuses a symbolic link as the
       final component. EEXIST becomes -STUB_NAME_TAKEN so the caller can tell a taken name from
       other failures. */
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? -STUB_NAME_TAKEN : -errno;
    return fd;
}

int PlatformRealPath(const char* path, char* real) {
    uint32_t n = 0;
    /* Copies the path unchanged and always reports success; real must have room for the whole
       string and its terminator. */
    while ((real[n] = path[n]) != 0)
        ++n;
    return 1;
}

int PlatformPathState(const char* path) {
    struct stat st;
    /* lstat does not follow links. A missing name is STUB_NOTHING, while any other failure, like a
       directory, counts as STUB_OTHER. */
    if (lstat(path, &st) != 0) return errno == ENOENT ? STUB_NOTHING : STUB_OTHER;
    /* A symbolic link is replaced itself; what it points at stays. */
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? STUB_REGULAR_FILE : STUB_OTHER;
}

/* Makes a finished rename durable: the folder that holds the new name. */
static void SyncFolderOf(const char* path) {
    char folder[STUB_PATH_ROOM];
    /* A path with no folder part is synced through ".", the current directory. */
    int fd = open(ExtractDir(path, folder) ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

static int32_t MoveOnto(const char* from, const char* to, int replace) {
    /* With replace, rename swaps the target in one step. Otherwise RENAME_NOREPLACE fails with
       EEXIST when the target exists. */
    if (replace) return rename(from, to) == 0 ? 0 : -errno;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    /* File systems without RENAME_NOREPLACE: a hard link is exclusive too. */
    if (errno != EINVAL && errno != ENOSYS) return -errno;
    /* link fails with EEXIST if the target exists, so only then is the old name removed. */
    if (link(from, to) != 0) return -errno;
    unlink(from);
    return 0;
}

int32_t PlatformRename(const char* from, const char* to, int replace) {
    int32_t result = MoveOnto(from, to, replace);
    if (result == 0) SyncFolderOf(to);
    return result;
}

int32_t PlatformRemove(const char* path) { return unlink(path) == 0 ? 0 : -errno; }

int32_t PlatformFlush(StubFile file) {
    /* EINVAL and EROFS mean the descriptor cannot be synced, as with a pipe, and count as success. */
    if (fsync(file) != 0 && errno != EINVAL && errno != EROFS) return -errno;
    return 0;
}

int32_t PlatformSize(StubFile file) {
    struct stat st;
    if (fstat(file, &st) != 0) return -errno;
    /* Sizes over INT32_MAX are refused rather than wrapped; PlatformSize64 reports them. */
    if (st.st_size > INT32_MAX) return -EFBIG;
    return (int32_t)st.st_size;
}

int32_t PlatformSeek(StubFile file, int32_t offset) {
    if (offset < 0) return -EINVAL;
    return lseek(file, offset, SEEK_SET) < 0 ? -errno : 0;
}

int64_t PlatformSize64(StubFile file) {
    struct stat st;
    return fstat(file, &st) != 0 ? -errno : (int64_t)st.st_size;
}

int32_t PlatformSeek64(StubFile file, int64_t offset) {
    if (offset < 0) return -EINVAL;
    return lseek(file, offset, SEEK_SET) < 0 ? -errno : 0;
}

/* The terminal and the arguments are UTF-8 already. */
void PlatformUtf8Passwords(void) {}

/* Loops until n bytes or end of file, so a short count means end of file: n 10 with 4 left returns
   4. */
int32_t PlatformRead(StubFile file, void* buffer, uint32_t n) {
    uint32_t got = 0;
    while (got < n) {
        ssize_t r = read(file, (char*)buffer + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -errno;
        if (r == 0) break;
        got += (uint32_t)r;
    }
    return (int32_t)got;
}

int32_t PlatformWriteFile(StubFile file, const void* buffer, uint32_t n) {
    uint32_t put = 0;
    while (put < n) {
        ssize_t w = write(file, (const char*)buffer + put, n - put);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return -errno;
        if (w == 0) break;
        put += (uint32_t)w;
    }
    return (int32_t)put;
}

int32_t PlatformClose(StubFile file) { return close(file) != 0 ? -errno : 0; }

int PlatformSameFile(const char* a, const char* b) {
    struct stat sa, sb;
    /* stat follows links, so a link and its target count as the same file; a missing name gives 0. */
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void PlatformExit(int status) {
    PlatformEndKeys();
    /* _exit skips stdio flushing, which is harmless because output goes straight through write(). */
    _exit(status);
}

void PlatformPosixStart(int argc, char** argv) {
    if (argc > 0) ownPath = argv[0];
    uint32_t at = 0;
    for (int i = 1; i < argc; ++i) {
        /* at + 1 < size keeps one byte for the terminator. A blank follows every word, so
           arguments "pw" and "x" give "pw x ", and text past 1023 bytes is cut. */
        for (const char* c = argv[i]; *c && at + 1 < sizeof commandTail; ++c)
            commandTail[at++] = *c;
        if (at + 1 < sizeof commandTail) commandTail[at++] = ' ';
    }
    commandTail[at] = 0;
}
