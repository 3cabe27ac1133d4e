// Where a reader of either format restores its file, and what refuses that
// place before anything is written there.
#pragma once

#include <string>

#include "engine/format/Result.h"

namespace kagiroku {

// The target of a restore (FileNames.h, RestoredPath) into result.outputPath:
// Ok; OutputIsInput when it is the container itself or the run's password
// file (result.input says which), replace or not; OutputExists when it is
// taken and replace is false.
EngineStatus TakeRestoreTarget(const std::string& container, const std::string& targetPath, const std::string& folder,
                               const std::string& name, bool replace, EngineResult& result,
                               const std::string& passwordFile = {});

}  // namespace kagiroku
