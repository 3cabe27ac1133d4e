// A process that holds a new file half written, for the test that kills it:
//   new_file_writer FOLDER   starts FOLDER's file "out.txt", writes to it, prints "ready" and waits.
#include <windows.h>

#include <cstdio>
#include <string>

#include "engine/files/NewFile.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    kagiroku::Folder folder(argv[1]);
    kagiroku::NewFile file(folder, "out.txt");
    const std::string data(100000, 'p');
    file.File().Write(data.data(), static_cast<int32_t>(data.size()));
    std::puts("ready");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
