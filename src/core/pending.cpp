// Placeholders of subsystems 1 to 3; see pending.h for what each one answers.
#include "core/pending.h"

u16 DivLoadCourse() { return 1; }
void DivClear() {}
void FlgReloadPictures() {}
namespace {
u16 gFlagShown = 1;
}  // namespace
u16 FlgIsShown() { return gFlagShown; }
void FlgPlaceholderSetShown(u16 shown) { gFlagShown = shown; }

u16 GadIsEditActive() { return 0; }
