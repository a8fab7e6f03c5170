#pragma once

#include "app/script.hpp"

namespace lodge {

// Script commands for what lies outside a headless run: what each web address answers, and,
// on `--build web`, the hosting page (its call of kiln_call, a page function gone missing);
// with expectations on the page functions called and the addresses asked for.
void register_web_commands(ScriptCommands& commands);

}  // namespace lodge
