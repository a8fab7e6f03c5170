#pragma once

#include <string>

namespace lodge {

// Which build is running. Only the steps common to all builds run on `other`.
enum class BuildKind { phone, web, other };

class Log;
class Storage;
class Audio;
class UrlOpener;
class Http;
class Screenshots;
class MobileKit;
class Page;
class PortalSdk;

// The outside world as the game sees it. A backend fills what it offers; a missing service is
// null and the game goes on without it.
struct Services {
  Log* log = nullptr;
  Storage* storage = nullptr;
  Audio* audio = nullptr;
  UrlOpener* opener = nullptr;
  Http* http = nullptr;
  Screenshots* screenshots = nullptr;
  MobileKit* kit = nullptr;     // the phone build's advert and dialog kit
  Page* page = nullptr;         // the web build's hosting page
  PortalSdk* portal = nullptr;  // the portal's advert SDK in that page
  BuildKind build = BuildKind::other;
  // The app's identifier in the phone's store, which its store page is named by.
  std::string package_id = "games.hollowlodge.lodge";
};

}  // namespace lodge
