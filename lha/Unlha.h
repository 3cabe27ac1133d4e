/* The library's exported entry points: UNLHA32.DLL on Windows (stdcall, undecorated names),
 * libunlha32.so elsewhere (C linkage). Not reentrant: a call made while another runs returns
 * 0x801F at once. */
#ifndef KAGIROKU_LHA_UNLHA_H
#define KAGIROKU_LHA_UNLHA_H

#include <stdint.h>
#include <wchar.h>

#ifdef _WIN32
#define UNLHA_CALL __stdcall
#define UNLHA_EXPORT
#else
#define UNLHA_CALL
#define UNLHA_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Version x 100 in the low 16 bits (100 is 1.00). */
UNLHA_EXPORT int UNLHA_CALL UnlhaGetVersion(void);

/* The third part of the version. */
UNLHA_EXPORT int UNLHA_CALL UnlhaGetSubVersion(void);

/* Non-zero while a command runs. */
UNLHA_EXPORT int UNLHA_CALL UnlhaGetRunning(void);

/* Carries out one command line and returns 0 or a result code (0x8005-0x8011 warnings, 0x8012
 * and up errors; lha/LhaResult.h lists them all). Among them:
 *   0x800E  an existing file was kept (no -o and no yes to the question)
 *   0x8013  a file could not be created, written or renamed
 *   0x8020  stopped by the caller's progress callback (UnlhaEx); temporary files are removed
 *   0x8026  a member's name is too long to be a file name; the member is skipped
 *   0x8040  a member's name is unsafe (climbs out of the folder, starts at a root, or is no
 *           plain file name here); the member is skipped
 *   0x8041  a member's target is the archive being read; the member is skipped
 *   0x8042  the disk (or the user's quota) is full
 *   0x8043  a member's stated size is more than the free space where it would go; the member is
 *           skipped before anything of it is written
 *   0x8044  every fresh temporary name tried was taken (by someone else, as they were made)
 * Skipped members never stop the others. Every file is written to a temporary file of its own
 * beside its target and renamed into place when complete:
 *   u [-switches] ARCHIVE [FOLDER\] FILE...   add files, or replace members with newer files
 *   e [-switches] ARCHIVE [FOLDER\] [NAME...] extract into FOLDER, dropping stored paths
 * Names with blanks go in double quotes. Switch -o (also /o on Windows): "e" replaces existing
 * files without asking. Otherwise "e" asks before replacing, in a message box owned by `window`;
 * without a window existing files are kept and the result is 0x800E. On Windows `window` is an
 * HWND; elsewhere it is not used. `output`, when given (outputSize bytes), receives one line for
 * each member "e" left out, "XXXX name\n": its result code in four hexadecimal digits, a blank
 * and the name it would have had (in UTF-8); as many whole lines as fit, and an empty text when
 * every member was extracted. */
UNLHA_EXPORT int UNLHA_CALL Unlha(void* window, const char* commandLine, char* output, uint32_t outputSize);

/* Told how far a command is: bytes done of a total (for "u" the files compressed and the members
 * copied, for "e" the bytes written of the members' stated sizes). Called at the start, about
 * every 256 KiB of work (read or written), and at the end, from the calling thread. A nonzero
 * answer stops the command: it removes its temporary files (what was written of the current
 * member) and returns 0x8020 (members already extracted stay, whole). */
typedef int(UNLHA_CALL* UnlhaProgressProc)(void* context, uint64_t done, uint64_t total);

/* Unlha with a progress callback (none when `progress` is NULL); `context` is passed to it. */
UNLHA_EXPORT int UNLHA_CALL UnlhaEx(void* window, const char* commandLine, char* output, uint32_t outputSize,
                                    UnlhaProgressProc progress, void* context);

#ifdef _WIN32
/* Windows: Unlha and UnlhaEx take their line in the system's ANSI code page, as they always have.
 * UnlhaW and UnlhaExW take it in UTF-16, so that any name Windows holds can be given. Names are
 * stored in Shift-JIS, as Windows tools read them, and in UTF-8 (level 2 headers) when Shift-JIS
 * cannot hold them; on extraction a stored name that is valid UTF-8 is read as UTF-8, any other
 * as Shift-JIS. Elsewhere lines and stored names are UTF-8 bytes. */
UNLHA_EXPORT int UNLHA_CALL UnlhaW(void* window, const wchar_t* commandLine, char* output, uint32_t outputSize);
UNLHA_EXPORT int UNLHA_CALL UnlhaExW(void* window, const wchar_t* commandLine, char* output, uint32_t outputSize,
                                     UnlhaProgressProc progress, void* context);
#endif

#ifdef __cplusplus
}
#endif

#endif
