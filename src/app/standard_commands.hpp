#pragma once

#include "app/script.hpp"

namespace lodge {

// The commands every scene can be driven with, whatever game runs on it: the pointer, time,
// the back key, and expectations on the log, nodes, texts, positions, the pointer's hover and
// the sounds played.
void register_standard_commands(ScriptCommands& commands);

}  // namespace lodge
