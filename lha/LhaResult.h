// Result codes of the library's commands, and the exception that carries one up to the command's top.
#pragma once
#include <exception>

namespace kagiroku {

// 0 is success; 0x8005-0x8011 are warnings, 0x8012 and above errors.
enum LhaResult : int {
    kLhaOk = 0,
    kLhaMethod = 0x8009,          // member stored with a method this library does not read
    kLhaFileCrc = 0x800C,         // member data fails its CRC
    kLhaFileOpen = 0x800D,        // a file to add or to create cannot be opened
    kLhaMoreFresh = 0x800E,       // an existing file was kept
    kLhaNotExist = 0x800F,        // a member named on the command line is not in the archive
    kLhaMakeDirectory = 0x8012,   // the output folder cannot be made
    kLhaCannotWrite = 0x8013,     // writing or renaming failed
    kLhaHuffmanCode = 0x8014,     // bad Huffman table or code in the data
    kLhaHeaderCrc = 0x8016,       // member header fails its checksum or CRC
    kLhaHeaderBroken = 0x8017,    // header cut short or inconsistent, or data cut short
    kLhaArchiveOpen = 0x8018,     // the archive cannot be opened
    kLhaNotArchive = 0x8019,      // the file is no LHA archive
    kLhaCannotRead = 0x801A,      // reading failed
    kLhaCommandName = 0x801C,     // unknown command, switch or malformed command line
    kLhaNoMemory = 0x801E,        // memory ran out
    kLhaAlreadyRunning = 0x801F,  // another call is in progress
    kLhaCancelled = 0x8020,       // the caller's progress callback asked to stop; temporary files are gone
    kLhaLongFileName = 0x8026,    // member name too long to be a file name
    kLhaUnsafeName = 0x8040,      // member skipped: its name climbs out of the folder, starts at a root,
                                  // or is no plain file name on this system
    kLhaSameAsArchive = 0x8041,   // member skipped: its target is the archive being read
    kLhaDiskFull = 0x8042,        // writing failed because the disk (or the user's quota) is full
    kLhaNoRoom = 0x8043,          // member skipped: its stated size is more than the free space of the
                                  // target's file system
    kLhaNamesTaken = 0x8044,      // every fresh temporary name tried was taken by someone else
};

inline bool LhaIsError(int code) { return code >= 0x8012; }

// Thrown inside the library for a failure that ends the current step; caught where the command
// decides whether to go on with the next member.
class LhaError : public std::exception {
public:
    explicit LhaError(int code) : code_(code) {}
    int Code() const { return code_; }
    const char* what() const noexcept override { return "LHA failure"; }

private:
    int code_;
};

}  // namespace kagiroku
