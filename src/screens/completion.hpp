#pragma once

// What both completion screens share: the way on from the end. The save is reset as the screen
// opens, so the title it leads back to offers a new game only.

namespace lodge {

class Behaviour;

namespace completion {

// Ends the run after this frame; the next one starts at the title, as a fresh start would.
void to_title(Behaviour& screen);
// The back key leads to the title too, where it means nothing else: on the phone it asks
// whether to exit the game, and keeps doing so here.
bool back_leads_to_title(const Behaviour& screen);

}  // namespace completion
}  // namespace lodge
