/* Start of the stub's POSIX console build: argv[0] is the own path, and the
   other arguments, joined by blanks, are the command tail. */
#ifndef KAGIROKU_STUB_PLATFORM_POSIX_H
#define KAGIROKU_STUB_PLATFORM_POSIX_H

#ifdef __cplusplus
extern "C" {
#endif

void PlatformPosixStart(int argc, char** argv);

#ifdef __cplusplus
}
#endif

#endif
