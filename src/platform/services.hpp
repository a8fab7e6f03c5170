#pragma once

namespace lodge {

// Which build is running. Only the steps common to all builds run on `other`.
enum class BuildKind { phone, web, other };

class Log;
class Storage;
class Audio;
class UrlOpener;
class Http;
class Screenshots;

// The outside world as the game sees it. A backend fills what it offers; a missing service is
// null and the game goes on without it.
struct Services {
  Log* log = nullptr;
  Storage* storage = nullptr;
  Audio* audio = nullptr;
  UrlOpener* opener = nullptr;
  Http* http = nullptr;
  Screenshots* screenshots = nullptr;
  BuildKind build = BuildKind::other;
};

}  // namespace lodge
