#include "app/kit_commands.hpp"

#include <array>

#include "app/script_runner.hpp"

namespace lodge {

namespace {

using Format = StandInKit::Format;
using End = StandInKit::RewardedEnd;

// The kit exists on the phone build only, as on the real thing.
StandInKit* phone_kit(ScriptContext& ctx) {
  if (ctx.world().services().kit) return &ctx.session().kit();
  ctx.stop("the phone kit exists on the phone build only (lodge run --build phone)");
  return nullptr;
}

// One word from a fixed list, or an argument error naming the list.
template <class T, std::size_t N>
std::optional<T> choice(ScriptArgs& a, const char* what,
                        const std::array<std::pair<const char*, T>, N>& words) {
  auto w = a.text(what);
  if (!w) return std::nullopt;
  std::string list;
  for (auto& [name, value] : words) {
    if (*w == name) return value;
    if (!list.empty()) list += '|';
    list += name;
  }
  a.error("expected " + list + ", found " + quote(*w));
  return std::nullopt;
}

constexpr std::array<std::pair<const char*, Format>, 3> kFormats{
    {{"interstitial", Format::interstitial},
     {"rewarded", Format::rewarded},
     {"banner", Format::banner}}};
constexpr std::array<std::pair<const char*, End>, 4> kEnds{{{"completed", End::completed},
                                                            {"skipped", End::skipped},
                                                            {"closed", End::closed},
                                                            {"failed", End::failed}}};
constexpr std::array<std::pair<const char*, bool>, 2> kYesNo{{{"yes", true}, {"no", false}}};
constexpr std::array<std::pair<const char*, int>, 3> kAnswers{
    {{"0", 0}, {"1", 1}, {"dismiss", -1}}};
constexpr std::array<const char*, 9> kCounted{
    "interstitial", "banner", "rewarded", "dialog", "toast", "share", "rating", "quit", "load"};

std::string open_panels(const StandInKit& kit) {
  std::string s;
  for (auto& p : kit.panels()) s += (s.empty() ? "" : ", ") + quote(p.title);
  return s.empty() ? "nothing open" : s;
}

// The newest few calls, for a failure message.
std::string last_calls(const StandInKit& kit) {
  const auto& calls = kit.calls();
  if (calls.empty()) return "nothing asked of the kit";
  std::size_t from = calls.size() > 6 ? calls.size() - 6 : 0;
  std::string s = "the last calls: ";
  for (std::size_t i = from; i < calls.size(); ++i) s += (i > from ? ", " : "") + calls[i];
  return s;
}

}  // namespace

void register_kit_commands(ScriptCommands& c) {
  c.add("kit ready", "kit ready interstitial|rewarded|banner yes|no [AFTER_SECONDS]",
        [](ScriptArgs& a) -> ScriptStep {
          auto format = choice(a, "the advert format", kFormats);
          auto ready = choice(a, "yes or no", kYesNo);
          double after = 0;
          if (a.more()) after = a.number("the seconds until then", 0, 100000).value_or(0);
          if (!a.ok()) return {};
          return [format = *format, ready = *ready, after](ScriptContext& ctx) {
            if (StandInKit* kit = phone_kit(ctx)) kit->set_ready(format, ready, after);
          };
        });

  c.add("kit load-fails", "kit load-fails yes|no", [](ScriptArgs& a) -> ScriptStep {
    auto fails = choice(a, "yes or no", kYesNo);
    if (!fails) return {};
    return [fails = *fails](ScriptContext& ctx) {
      if (StandInKit* kit = phone_kit(ctx)) kit->set_load_fails(fails);
    };
  });

  c.add("kit rewarded-ends", "kit rewarded-ends completed|skipped|closed|failed",
        [](ScriptArgs& a) -> ScriptStep {
          auto end = choice(a, "how the rewarded advert ends", kEnds);
          if (!end) return {};
          return [end = *end](ScriptContext& ctx) {
            if (StandInKit* kit = phone_kit(ctx)) kit->set_rewarded_end(end);
          };
        });

  c.add("kit answer", "kit answer 0|1|dismiss", [](ScriptArgs& a) -> ScriptStep {
    auto button = choice(a, "the button, or dismiss", kAnswers);
    if (!button) return {};
    return [button = *button](ScriptContext& ctx) {
      StandInKit* kit = phone_kit(ctx);
      if (!kit) return;
      if (!kit->answer(button)) return ctx.stop("kit answer: no dialog is open");
      ctx.frames(1);
    };
  });

  c.add("expect dialog", "expect dialog \"TITLE\"|none", [](ScriptArgs& a) -> ScriptStep {
    auto title = a.text("the dialog's title, or none");
    if (!title) return {};
    return [title = *title](ScriptContext& ctx) {
      StandInKit* kit = phone_kit(ctx);
      if (!kit) return;
      const StandInKit::Panel* open = kit->open_alert();
      if (title == "none") {
        if (open) ctx.fail("no dialog open", "the dialog " + quote(open->title));
      } else if (!open || open->title != title) {
        ctx.fail("the dialog " + quote(title) + " open", open_panels(*kit));
      }
    };
  });

  c.add("expect toast", "expect toast \"TEXT\"", [](ScriptArgs& a) -> ScriptStep {
    auto text = a.text("the toast's text");
    if (!text) return {};
    return [text = *text](ScriptContext& ctx) {
      StandInKit* kit = phone_kit(ctx);
      if (!kit) return;
      const auto& t = kit->toasts();
      if (t.empty() || t.back().text != text)
        ctx.fail("the toast " + quote(text), t.empty() ? "no toast" : quote(t.back().text));
    };
  });

  c.add("expect shared", "expect shared \"TEXT\"", [](ScriptArgs& a) -> ScriptStep {
    auto text = a.text("what was shared");
    if (!text) return {};
    return [text = *text](ScriptContext& ctx) {
      StandInKit* kit = phone_kit(ctx);
      if (!kit) return;
      if (kit->count("share") == 0)
        ctx.fail(quote(text) + " shared", "nothing shared");
      else if (kit->last_share() != text)
        ctx.fail(quote(text) + " shared", quote(kit->last_share()));
    };
  });

  std::string counted;
  for (const char* w : kCounted) {
    if (!counted.empty()) counted += '|';
    counted += w;
  }
  c.add("expect kit", "expect kit " + counted + " N", [](ScriptArgs& a) -> ScriptStep {
    auto what = a.text("what was counted");
    auto n = a.count("how many", 0, 1'000'000);
    if (!a.ok()) return {};
    bool known = false;
    for (const char* w : kCounted) known = known || *what == w;
    if (!known) {
      a.error("cannot count " + quote(*what));
      return {};
    }
    return [what = *what, n = *n](ScriptContext& ctx) {
      StandInKit* kit = phone_kit(ctx);
      if (!kit) return;
      int is = kit->count(what);
      if (is != n)
        ctx.fail(std::to_string(n) + " " + what, std::to_string(is) + "; " + last_calls(*kit));
    };
  });
}

}  // namespace lodge
