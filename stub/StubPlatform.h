/* What the stub needs of its operating system: its own path, its command
   tail, the console, a handful of file operations and the exit. */
#ifndef KAGIROKU_STUB_PLATFORM_H
#define KAGIROKU_STUB_PLATFORM_H

#include <stdint.h>

/* A file handle, or a negative error code in the results below. Every
   operation that can fail returns its result when it is 0 or more, and the
   system's error code negated when it fails. */
typedef int32_t StubFile;

/* Error code for a read that ends before the bytes the layout promises. */
#define STUB_READ_BEYOND_END 100
/* Error code for a write that could not place every byte (disk full). */
#define STUB_DISK_FULL 101
/* Error code of PlatformCreateNew when the name is taken (the MS-DOS and
   Windows code for "file exists"). */
#define STUB_NAME_TAKEN 80

/* Room for a path in the platform's own bytes, its NUL included. */
#define STUB_PATH_ROOM 1024

/* What a name stands for on the disk. */
enum { STUB_NOTHING = 0, STUB_REGULAR_FILE = 1, STUB_OTHER = 2 };

/* Path of the running program's own file, as the system reports it; NULL
   when it is too long to be opened. */
const char* PlatformOwnPath(void);
/* The command tail: every argument in one NUL-terminated byte string. */
const char* PlatformCommandTail(void);
/* Writes n bytes to standard output at once (no buffering). */
void PlatformWrite(const char* bytes, uint32_t n);
/* A stored name (Shift-JIS bytes) in the platform's own encoding of paths,
   into out (3 * STUB_TEXT_MAX bytes); its length, 0 when it has no such form. */
uint32_t PlatformNameFromStored(const unsigned char* name, uint32_t n, char* out);
/* Writes n bytes of a path (in the platform's own encoding of paths). */
void PlatformWritePath(const char* bytes, uint32_t n);

/* Standard input. PlatformBeginKeys returns nonzero when the input is an
   interactive console; it then delivers keys one by one without echo until
   PlatformEndKeys restores it. PlatformReadKey gives the next byte, or -1 at
   the end of the input. */
int PlatformBeginKeys(void);
int PlatformReadKey(void);
void PlatformEndKeys(void);

/* While breaks are held (Ctrl-C, Ctrl-Break; SIGINT, SIGTERM on POSIX), a
   break no longer ends the program at once; PlatformBreakPressed tells of it,
   so that the run removes what it wrote first. MS-DOS holds none. */
void PlatformHoldBreaks(int hold);
int PlatformBreakPressed(void);

StubFile PlatformOpenRead(const char* path);
/* Creates a file that must not exist yet, for writing, only its owner may
   read it where the system knows owners; -STUB_NAME_TAKEN when it exists. */
StubFile PlatformCreateNew(const char* path);
/* The path that the system will really write for path (MS-DOS cuts each
   name to 8.3 and writes capitals), into real (STUB_PATH_ROOM bytes); 0 when
   the system refuses the path. */
int PlatformRealPath(const char* path, char* real);
/* What is at path, learnt without opening it. */
int PlatformPathState(const char* path);
/* Gives the closed file from the name to. With replace, a file at to gives
   way; without it, the move fails when anything is there. */
int32_t PlatformRename(const char* from, const char* to, int replace);
int32_t PlatformRemove(const char* path);
/* Puts what was written to file on the disk. */
int32_t PlatformFlush(StubFile file);
int32_t PlatformSize(StubFile file);
int32_t PlatformSeek(StubFile file, int32_t offset);
/* Reads up to n bytes; the count read, 0 at the end of the file. */
int32_t PlatformRead(StubFile file, void* buffer, uint32_t n);
/* Writes n bytes; the count written, which may fall short. */
int32_t PlatformWriteFile(StubFile file, const void* buffer, uint32_t n);
int32_t PlatformClose(StubFile file);
/* The same with 64-bit sizes and positions (MS-DOS files stay below 2 GiB). */
int64_t PlatformSize64(StubFile file);
int32_t PlatformSeek64(StubFile file, int64_t offset);
/* Nonzero when both paths name one existing file. */
int PlatformSameFile(const char* a, const char* b);
void PlatformExit(int status) __attribute__((noreturn));

/* The separators that end a path's directory part on this platform, and
   whether its paths step over Shift-JIS double-byte characters. */
extern const char PlatformSeparators[];
extern const int PlatformShiftJisPaths;
/* Longest path in bytes that the stub composes. */
extern const uint32_t PlatformPathMax;

/* Format 2, which the MS-DOS part leaves to the Windows part. */
#ifndef STUB_NO_FORMAT2
/* From here on the command tail and the keys typed are UTF-8 (format 2 takes
   passwords as UTF-8 on every platform). */
void PlatformUtf8Passwords(void);
/* scrypt (N = 2^logN, r = 8, p = 1) of the password and the 16-byte salt into
   KR2_DERIVED_SIZE bytes (the key, then its commitment); 0, or a negative
   error code (no memory, no cryptography). */
int32_t PlatformScrypt(const unsigned char* password, uint32_t n, const unsigned char* salt, unsigned logN,
                       unsigned char* key);
/* AES-256-GCM under a 32-byte key, until PlatformAeadEnd forgets it. */
int32_t PlatformAeadBegin(const unsigned char* key);
/* Opens size bytes of data in place with a 12-byte nonce, associated data and
   the 16-byte tag: 1 when the tag holds, 0 when it does not, negative on a
   failure of the system. */
int32_t PlatformAeadOpen(const unsigned char* nonce, const unsigned char* aad, uint32_t aadSize, unsigned char* data,
                         uint32_t size, const unsigned char* tag);
void PlatformAeadEnd(void);
#endif

#endif
