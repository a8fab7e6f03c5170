#include "app/web_commands.hpp"

#include "app/script_runner.hpp"
#include "backends/common/folder_storage.hpp"

namespace lodge {

namespace {

StandInHttp* downloads(ScriptContext& ctx) {
  if (StandInHttp* h = ctx.session().http_standin()) return h;
  ctx.stop("this run has real downloads; a script cannot say what addresses answer");
  return nullptr;
}

StandInPage* page(ScriptContext& ctx) {
  if (ctx.world().services().page) return &ctx.session().page();
  ctx.stop("the hosting page exists on the web build only (lodge run --build web)");
  return nullptr;
}

std::optional<std::string> web_address(ScriptArgs& a) {
  auto url = a.text("the web address");
  if (url && url->rfind("http://", 0) != 0 && url->rfind("https://", 0) != 0) {
    a.error("expected an http or https address, found " + quote(*url));
    return std::nullopt;
  }
  return url;
}

}  // namespace

void register_web_commands(ScriptCommands& c) {
  c.add("http answer", "http answer \"URL\" STATUS \"BODY\"", [](ScriptArgs& a) -> ScriptStep {
    auto url = web_address(a);
    auto status = a.count("the HTTP status", 100, 599);
    auto body = a.text("the body");
    if (!a.ok()) return {};
    return [url = *url, status = *status, body = *body](ScriptContext& ctx) {
      if (StandInHttp* h = downloads(ctx)) h->answer(url, {static_cast<int>(status), body, false});
    };
  });

  c.add("http answer-file", "http answer-file \"URL\" STATUS FILE",
        [](ScriptArgs& a) -> ScriptStep {
          auto url = web_address(a);
          auto status = a.count("the HTTP status", 100, 599);
          auto file = a.text("the file whose bytes are the body (from the script's folder)");
          if (!a.ok()) return {};
          std::filesystem::path path(*file);
          if (path.is_relative()) path = std::filesystem::path(a.line().file).parent_path() / path;
          return [url = *url, status = *status, path](ScriptContext& ctx) {
            StandInHttp* h = downloads(ctx);
            if (!h) return;
            std::string why;
            auto bytes = read_regular_file(path, file_caps::kDownload, &why);
            if (!bytes)
              return ctx.stop("http answer-file: cannot read " + path.string() + ": " + why);
            h->answer(url,
                      {static_cast<int>(status), std::string(bytes->begin(), bytes->end()), false});
          };
        });

  c.add("http fail", "http fail \"URL\"", [](ScriptArgs& a) -> ScriptStep {
    auto url = web_address(a);
    if (!url) return {};
    return [url = *url](ScriptContext& ctx) {
      if (StandInHttp* h = downloads(ctx)) h->answer(url, {0, {}, true});
    };
  });

  c.add("page kiln", "page kiln \"DOMAIN\"", [](ScriptArgs& a) -> ScriptStep {
    auto domain = a.text("the site the page reports");
    if (!domain) return {};
    // Through the page and the session's delivery, as the browser's page reports it.
    return [domain = *domain](ScriptContext& ctx) {
      StandInPage* p = page(ctx);
      if (!p) return;
      p->name_site(domain);
      ctx.frames(1);
    };
  });

  c.add("page missing", "page missing FUNCTION yes|no", [](ScriptArgs& a) -> ScriptStep {
    auto function = a.text("the page function");
    auto yes = a.text("yes or no");
    if (!a.ok()) return {};
    if (*yes != "yes" && *yes != "no") {
      a.error("expected yes or no, found " + quote(*yes));
      return {};
    }
    return [function = *function, missing = *yes == "yes"](ScriptContext& ctx) {
      if (StandInPage* p = page(ctx)) p->set_missing(function, missing);
    };
  });

  c.add("expect page", "expect page FUNCTION N", [](ScriptArgs& a) -> ScriptStep {
    auto function = a.text("the page function");
    auto n = a.count("how many calls", 0, 1'000'000);
    if (!a.ok()) return {};
    return [function = *function, n = *n](ScriptContext& ctx) {
      StandInPage* p = page(ctx);
      if (!p) return;
      int is = p->count(function);
      if (is != n) ctx.fail(std::to_string(n) + " calls of " + function, std::to_string(is));
    };
  });

  c.add("expect fetched", "expect fetched \"URL\" N", [](ScriptArgs& a) -> ScriptStep {
    auto url = a.text("the web address");
    auto n = a.count("how many requests", 0, 1'000'000);
    if (!a.ok()) return {};
    return [url = *url, n = *n](ScriptContext& ctx) {
      StandInHttp* h = downloads(ctx);
      if (!h) return;
      long is = std::count(h->requested().begin(), h->requested().end(), url);
      if (is != n) ctx.fail(std::to_string(n) + " requests of " + quote(url), std::to_string(is));
    };
  });
}

}  // namespace lodge
