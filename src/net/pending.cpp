// Placeholders of the network-play services; see pending.h for what a neutral answer means here.
#include "net/pending.h"
