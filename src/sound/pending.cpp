// Placeholders of the sound subsystem; see pending.h.
#include "sound/pending.h"
