// Placeholders of the golfer animation services; see pending.h for what a neutral answer means
// here.
#include "anim/pending.h"

#include "anim/golfer.h"
#include "core/errors.h"

ErrorCode AnimLoadSingleAnimation(MemHandle /*picture*/, u32 animation) { return AnimLoadSwingAnimation(animation); }
