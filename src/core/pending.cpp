// Placeholders of the lower floors' services; see pending.h for what each one answers.
#include "core/pending.h"


u16 CrsGetEdgeFactFlag() { return 0; }
