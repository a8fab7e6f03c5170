#include "app/progress_support.hpp"

#include <charconv>

#include "app/script_runner.hpp"
#include "game/global.hpp"

namespace lodge {

Global* global_of(ScriptContext& ctx) {
  Global* g = ctx.world().root().get<Global>();
  if (!g) ctx.stop("the scene has no Global on its root");
  return g;
}

std::string list_text(const std::vector<int>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(v[i]);
  }
  return s.empty() ? "(empty)" : s;
}

std::optional<std::vector<int>> read_numbers(ScriptArgs& a, const char* what) {
  auto t = a.text(what);
  if (!t) return std::nullopt;
  std::vector<int> out;
  if (*t == "empty") return out;
  std::string_view rest = *t;
  while (true) {
    auto comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    int n = 0;
    auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
    if (item.empty() || ec != std::errc() || end != item.data() + item.size()) {
      a.error(std::string("expected ") + what + " as numbers separated by commas, found " +
              quote(*t));
      return std::nullopt;
    }
    out.push_back(n);
    if (comma == std::string_view::npos) return out;
    rest.remove_prefix(comma + 1);
  }
}

const Node* set_aside_picture(const Global& g) {
  return g.inner_open ? g.current_inner_box.get() : nullptr;
}

int shown_by(const Node& box, const Node* set_aside) {
  for (std::size_t k = 0; k < box.child_count(); ++k) {
    const Node* c = box.child(k);
    if (!c->active_self() && c != set_aside) continue;
    int n = 0;
    const std::string& name = c->name();
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (!name.empty() && ec == std::errc() && end == name.data() + name.size()) return n;
  }
  return -1;
}

}  // namespace lodge
