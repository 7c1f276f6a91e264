// Placeholders for services of subsystems 1 to 3 that are not built yet.
//
// Each function here has the name and signature of the real one and gives the neutral answer
// that lets start-up and shutdown run; the module that builds it for real removes it from this
// file. Nothing here pretends to do the work: a placeholder that must do nothing says so.
#pragma once

#include "core/types.h"

// Placeholder: per-course loads of materials, divots and flag pictures, and the per-hole data
// the hole loader frees (their modules replace these; each does nothing).
u16 DivLoadCourse();
void DivClear();
void FlgReloadPictures();

// Placeholder: whether the flag is shown (1 until the flag module exists, which decides it from
// the lie and the view). The setter stands in for that decision in tests.
u16 FlgIsShown();
void FlgPlaceholderSetShown(u16 shown);

// Placeholder: the dialog gadgets' answer whether one of their edit fields is active (the
// message dialogue then closes it first); there are no edit fields until the gadgets exist.
u16 GadIsEditActive();
