// Placeholders of subsystems 1 to 3; see pending.h for what each one answers.
#include "core/pending.h"


u16 CrsGetEdgeFactFlag() { return 0; }
