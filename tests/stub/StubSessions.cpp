// Batch runs of the stub image in DOSBox and under Wine.
#include "StubSessions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace kagiroku::stubtest {

BatchSession::BatchSession(const std::string& tag) : dir_(tag), drive_(dir_ / "c") {
    fs::create_directory(drive_);
}

// The exit status is kept in the marker files TAG.E1 to TAG.E4: each level
// reached writes its own (the shell creates all four, empty when the level was
// not reached).
void DosSession::Add(const std::string& tag, const std::string& command) {
    commands_ += command + " > " + tag + ".OUT\n";
    for (int level = 1; level <= 4; ++level) {
        const std::string n = std::to_string(level);
        commands_ += "IF ERRORLEVEL " + n + " ECHO " + n + "> " + tag + ".E" + n + "\n";
    }
}

void DosSession::Run() {
    const fs::path conf = dir_ / "dosbox.conf";
    std::ofstream(conf) << "[sdl]\noutput=surface\n[dosbox]\nmemsize=4\n[cpu]\ncycles=max\n"
                           "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                           "[autoexec]\nmount c \"" << drive_.string() << "\"\nc:\n"
                        << commands_ << "exit\n";
    const std::string line = "cd '" + dir_.Path().string() + "' && HOME='" + dir_.Path().string() +
                             "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 " +
                             KAGIROKU_DOSBOX + " -conf dosbox.conf -noconsole > dosbox.log 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << ReadBytes(dir_ / "dosbox.log");
}

int DosSession::Status(const std::string& tag) const {
    int level = 0;
    while (level < 4 && !ReadBytes(Drive(tag + ".E" + std::to_string(level + 1))).empty()) ++level;
    return level;
}

void WineSession::Add(const std::string& tag, const std::string& command) {
    commands_ += command + " > " + tag + ".OUT\r\n";
    commands_ += "echo %ERRORLEVEL% > " + tag + ".ST\r\n";
}

void WineSession::Run() {
    // cmd.exe would end with the last command's status; the statuses are in the files.
    WriteBytes(Drive("RUN.BAT"), "@echo off\r\n" + commands_ + "exit 0\r\n");
    const std::string line = "cd '" + drive_.string() + "' && timeout 300 " KAGIROKU_WINE_RUN
                             " cmd /c RUN.BAT > '" + (dir_ / "wine.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << ReadBytes(dir_ / "wine.log");
}

int WineSession::Status(const std::string& tag) const {
    const std::string status = ReadBytes(Drive(tag + ".ST"));
    return status.empty() ? -1 : std::atoi(status.c_str());
}

}  // namespace kagiroku::stubtest
