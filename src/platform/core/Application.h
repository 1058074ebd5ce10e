#pragma once

namespace corvel {

// The game as a program: the player asking to quit. The front end ends the run when it sees the
// request; the store is durable from the moment of the request.
class Application {
  public:
    static void quit();
    static bool quitRequested();
};

}  // namespace corvel
