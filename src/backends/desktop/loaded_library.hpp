#pragma once

#include <SDL.h>

#include <string>

namespace lodge {

// A shared library opened when it is first needed (through SDL, which the window has loaded
// already), its functions looked up by name from the library's stable ABI: a program that
// never needs it never loads it, nor the libraries it pulls in.
class LoadedLibrary {
 public:
  // Opens `soname`; then `bind` each function and ask `complete`.
  bool open(const char* soname) {
    handle_ = SDL_LoadObject(soname);
    if (!handle_) error_ = SDL_GetError();
    return handle_ != nullptr;
  }
  template <class Fn>
  void bind(Fn*& fn, const char* name) {
    fn = handle_ ? reinterpret_cast<Fn*>(SDL_LoadFunction(handle_, name)) : nullptr;
    if (!fn && error_.empty()) error_ = std::string("it has no ") + name;
  }
  // Every function bound. Otherwise the library is let go and `error` says what was missing.
  bool complete() {
    if (handle_ && error_.empty()) return true;
    if (handle_) SDL_UnloadObject(handle_);
    handle_ = nullptr;
    return false;
  }
  const std::string& error() const { return error_; }
  // The library stays mapped when this goes: code it registered (exit handlers, threads that
  // are winding down) may still run.

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace lodge
