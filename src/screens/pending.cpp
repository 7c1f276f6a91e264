// Placeholders of the game-screen services; see pending.h for what a neutral answer means here.
// Every screen that stood in here is built now: nothing is left to answer for it.
#include "screens/pending.h"
