#pragma once
// What a compile reads of the project, kept with the build that succeeded, so that the commands
// that send or export the build can tell whether it is still the program the project makes now.
// One comparison decides for every kind of edit: the cells, the C files the outside editor
// changes, the model and its ports, the project's name, a panel's expansion found later by the
// detection.
#include "core/state.h"

namespace core {

// The name the generated program carries before its checksum digits, which the controller keeps
// and the detection shows: ".lxp", then the project's file name less its extension (nothing for
// a project never saved), cut to leave room for the digits in the controller's 80 bytes.
QString programName();

// The inputs of a compile as they stand now: a digest of the cells that make the program, the
// user C file, DefVar.h, a panel's message table, the model and its ports' protocols, the
// program's name; and whether an MT560 build would hold the expansion's logic image.
BuildInputs currentBuildInputs();

enum class BuildCurrency {
    Current,          // built, from the project as it stands
    Stale,            // not built, or the project changed since
    ExpansionChanged, // only the panel's expansion differs from what the build assumed
};
BuildCurrency buildCurrency();

// A build from `inputs` (taken when it started) succeeded.
void recordBuild(const BuildInputs& inputs);

} // namespace core
