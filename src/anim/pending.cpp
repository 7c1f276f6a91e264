// Placeholders of the golfer animation services; see pending.h. None is left.
#include "anim/pending.h"
