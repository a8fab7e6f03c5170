#pragma once

// What the game's script commands share: the controller, number lists, the strip's boxes.

#include <optional>
#include <string>
#include <vector>

#include "app/script.hpp"

namespace lodge {

class Global;
class Node;
class ScriptContext;

// The controller on the scene's root, or a stop saying the scene has none.
Global* global_of(ScriptContext& ctx);

// "0,0,0,7", or "(empty)".
std::string list_text(const std::vector<int>& v);

// Reads "0,0,0,7" (or "empty") into numbers; an argument error otherwise.
std::optional<std::vector<int>> read_numbers(ScriptArgs& a, const char* what);

// The object number a box holds: its one picture that is on, or -1. While an object's inner
// view is open its picture is hidden (the object is being looked at, not taken out), so the
// picture the controller set aside (`set_aside`) counts as held.
int shown_by(const Node& box, const Node* set_aside = nullptr);
// The picture set aside for an open inner view, or null.
const Node* set_aside_picture(const Global& g);

}  // namespace lodge
