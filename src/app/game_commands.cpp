#include "app/game_commands.hpp"

#include "app/progress_support.hpp"
#include "app/script_runner.hpp"
#include "game/content.hpp"
#include "game/global.hpp"
#include "game/save_data.hpp"
#include "items/box_add.hpp"

namespace lodge {

namespace {

const char* const kArrays[] = {"hit_arr",  "obj_arr",  "obj_eff_arr1",
                               "seen_arr", "code_arr", "door_arr"};

// The flag array of that name, in the live controller or in a save read from disk: both name
// their arrays alike.
template <class State>
const std::vector<bool>* array_of(const State& st, std::string_view name) {
  if (name == "hit_arr") return &st.hit_arr;
  if (name == "obj_arr") return &st.obj_arr;
  if (name == "obj_eff_arr1") return &st.obj_eff_arr1;
  if (name == "seen_arr") return &st.seen_arr;
  if (name == "code_arr") return &st.code_arr;
  if (name == "door_arr") return &st.door_arr;
  return nullptr;
}

struct FlagArgs {
  std::string array;
  int index = 0;
  bool set = true;
};

std::optional<FlagArgs> read_flag(ScriptArgs& a) {
  FlagArgs f;
  auto name = a.text("the flag array");
  if (!name) return std::nullopt;
  bool known = false;
  for (const char* k : kArrays) known |= *name == k;
  if (!known) {
    a.error(
        "expected a flag array (hit_arr, obj_arr, obj_eff_arr1, seen_arr, code_arr, door_arr)"
        ", found " +
        quote(*name));
    return std::nullopt;
  }
  f.array = *name;
  auto n = a.count("the flag's number", 0, content::kFlags - 1);
  if (!n) return std::nullopt;
  f.index = static_cast<int>(*n);
  if (a.more()) {
    auto v = a.text("set or clear");
    if (!v) return std::nullopt;
    if (*v != "set" && *v != "clear") {
      a.error("expected set or clear, found " + quote(*v));
      return std::nullopt;
    }
    f.set = *v == "set";
  }
  return f;
}

void check_flag(ScriptContext& ctx, const std::vector<bool>* arr, const FlagArgs& f,
                const std::string& where) {
  std::string expected =
      where + f.array + "[" + std::to_string(f.index) + "] " + (f.set ? "set" : "clear");
  if (!arr || static_cast<std::size_t>(f.index) >= arr->size()) {
    ctx.fail(expected, "the array holds " + std::to_string(arr ? arr->size() : 0) + " flags");
    return;
  }
  bool is = (*arr)[static_cast<std::size_t>(f.index)];
  if (is != f.set) ctx.fail(expected, is ? "it set" : "it clear");
}

// The save file as the game would read it, or a failure saying why there is none.
std::optional<SaveData> read_save(ScriptContext& ctx, const Global& g,
                                  const std::string& expected) {
  auto bytes = ctx.session().storage().read(g.save_file_name());
  if (!bytes) {
    ctx.fail(expected, "no save file " + quote(g.save_file_name()));
    return std::nullopt;
  }
  auto d = decode_save(*bytes);
  if (!d) {
    ctx.fail(expected, "a file that is not a save (" + d.error().message + ")");
    return std::nullopt;
  }
  return d.value();
}

}  // namespace

void register_game_commands(ScriptCommands& c) {
  c.add("expect flag", "expect flag ARRAY N [set|clear]", [](ScriptArgs& a) -> ScriptStep {
    auto f = read_flag(a);
    if (!f) return {};
    return [f = *f](ScriptContext& ctx) {
      if (Global* g = global_of(ctx)) check_flag(ctx, array_of(*g, f.array), f, "");
    };
  });

  c.add("expect inventory", "expect inventory N,N,...|empty", [](ScriptArgs& a) -> ScriptStep {
    auto list = read_numbers(a, "the inventory list");
    if (!list) return {};
    return [list = *list](ScriptContext& ctx) {
      Global* g = global_of(ctx);
      if (!g) return;
      if (g->inv_arr != list)
        ctx.fail("the inventory " + list_text(list), "it " + list_text(g->inv_arr));
      // The strip must show the same: child i shows object inv_arr[i].
      Node* strip = g->Boxes.get();
      if (!strip) return;
      std::vector<int> shown;
      for (Node* box : box_add::staying_boxes(*strip))
        shown.push_back(shown_by(*box, set_aside_picture(*g)));
      if (strip->active_in_hierarchy() && shown != g->inv_arr)
        ctx.fail("the strip to show " + list_text(g->inv_arr), "it showing " + list_text(shown));
    };
  });

  c.add("expect saved", "expect saved ARRAY N [set|clear]", [](ScriptArgs& a) -> ScriptStep {
    auto f = read_flag(a);
    if (!f) return {};
    return [f = *f](ScriptContext& ctx) {
      Global* g = global_of(ctx);
      if (!g) return;
      auto d =
          read_save(ctx, *g, "the save file's " + f.array + "[" + std::to_string(f.index) + "]");
      if (d) check_flag(ctx, array_of(*d, f.array), f, "the save file's ");
    };
  });

  c.add("expect saved-inventory", "expect saved-inventory N,N,...|empty",
        [](ScriptArgs& a) -> ScriptStep {
          auto list = read_numbers(a, "the inventory list");
          if (!list) return {};
          return [list = *list](ScriptContext& ctx) {
            Global* g = global_of(ctx);
            if (!g) return;
            std::string expected = "the save file's inventory " + list_text(list);
            auto d = read_save(ctx, *g, expected);
            if (d && d->inv_arr != list) ctx.fail(expected, "it " + list_text(d->inv_arr));
          };
        });

  c.add("expect save", "expect save present|absent|fresh", [](ScriptArgs& a) -> ScriptStep {
    auto what = a.text("present, absent or fresh");
    if (!what) return {};
    if (*what != "present" && *what != "absent" && *what != "fresh") {
      a.error("expected present, absent or fresh, found " + quote(*what));
      return {};
    }
    return [what = *what](ScriptContext& ctx) {
      Global* g = global_of(ctx);
      if (!g) return;
      bool exists = ctx.session().storage().exists(g->save_file_name());
      if (what == "absent") {
        if (exists) ctx.fail("no save file", "one");
        return;
      }
      auto d = read_save(ctx, *g, "a save file");
      if (d && what == "fresh" && !(*d == SaveData{}))
        ctx.fail("a fresh save (no flag, inventory 0,0,0,0)",
                 "inventory " + list_text(d->inv_arr) + " and flags set");
    };
  });

  c.add("expect resume", "expect resume yes|no", [](ScriptArgs& a) -> ScriptStep {
    auto v = a.text("yes or no");
    if (!v) return {};
    if (*v != "yes" && *v != "no") {
      a.error("expected yes or no, found " + quote(*v));
      return {};
    }
    return [want = *v == "yes"](ScriptContext& ctx) {
      Global* g = global_of(ctx);
      if (g && g->resume != want)
        ctx.fail(want ? "Resume offered" : "no Resume", g->resume ? "it offered" : "none");
    };
  });

  c.add("restart", "restart", [](ScriptArgs&) -> ScriptStep {
    return [](ScriptContext& ctx) {
      SceneLoadResult r = ctx.session().restart();
      if (!r.ok()) {
        ctx.stop("the scene no longer loads: " + r.problems.front().text());
        return;
      }
      ctx.frames(1);  // as at the start of a run: every behaviour has started
    };
  });
}

}  // namespace lodge
