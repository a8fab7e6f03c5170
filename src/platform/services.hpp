#pragma once

namespace lodge {

class Log;
class Storage;
class Audio;

// The outside world as the game sees it. A backend fills what it offers; a missing service is
// null and the game goes on without it.
struct Services {
  Log* log = nullptr;
  Storage* storage = nullptr;
  Audio* audio = nullptr;
};

}  // namespace lodge
