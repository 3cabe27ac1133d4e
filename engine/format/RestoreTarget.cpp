// The target of a restore, shared by both formats' readers.
#include "engine/format/RestoreTarget.h"

#include "engine/files/FileNames.h"

namespace kagiroku {

// Checks its target in a fixed order, container then password file then an existing name, and
// stops at the first refusal.
EngineStatus TakeRestoreTarget(const std::string& container, const std::string& targetPath, const std::string& folder,
                               const std::string& name, bool replace, EngineResult& result,
                               const std::string& passwordFile) {
    // Set before any check, so every refusal still names the path: OutputExists reports the taken
    // name there.
    result.outputPath = RestoredPath(container, targetPath, folder, name);
    if (SameFile(result.outputPath, container)) {
        result.input = RunInput::Container;
        return EngineStatus::OutputIsInput;
    }
    // The default empty passwordFile means the run has none, so no comparison is made.
    if (!passwordFile.empty() && SameFile(result.outputPath, passwordFile)) {
        result.input = RunInput::PasswordFile;
        return EngineStatus::OutputIsInput;
    }
    // Runs after both input checks, so replace never hides OutputIsInput.
    if (!replace && NameTaken(result.outputPath)) return EngineStatus::OutputExists;
    return EngineStatus::Ok;
}

}  // namespace kagiroku
