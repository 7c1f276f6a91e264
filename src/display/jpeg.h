// The JPEG front end: pictures and photographs decoded through the imaging library.
//
// The imaging library (platform/jpeg.h) decodes; this module drives it. It fills the library's
// parameter block over the compressed bytes, identifies them with its own PegasusQuery,
// collects the 24-bit rows (blue, green, red) in a put buffer, passes them through the
// brightness table (system option 0, a percentage; 0 leaves colours alone) and packs them into
// the picture record's pixel block (MID_SCREEN) in the wanted pixel size: 2 bytes in the
// screen's 5-6-5 or 5-5-5 packing, or 3 bytes as decoded. Rows end up top row first.
//
// Two ways in:
// - Whole pictures (JpgLoadPicture, JpgLoadFromMemory), used by the picture dispatch for
//   ".JPG". Every failure of the data or the library ends the program with its free text
//   ("Invalid PegasusQuery", "Images must be JPEG compressed", "Error %d in Pegasus", ...).
//   A whole load uses a block of its own, so it never disturbs a step-wise decode under way.
// - Step-wise (JpgStartStepwise, then JpgDecodeStep once a frame until it reports done), for
//   the photo loader. Failures come back as error codes, so that the loader decides: 33 for
//   data that is no JPEG picture, 34 for an unknown marker, 35 when initialisation fails
//   (truncated or damaged headers), 36 when a step fails (damaged or truncated scan data). The
//   step-wise decode owns the source block from the start call on and frees it when it ends,
//   done or failed. Only one photograph decodes step-wise at a time.
#pragma once

#include <array>

#include "core/types.h"
#include "display/tga.h"
#include "platform/jpeg.h"

// Statuses PegasusQuery leaves in the block when it answers 0.
inline constexpr i32 kJpgStatusNoQueue = -7010;  // the get queue lacks start, end, front or rear
inline constexpr i32 kJpgStatusEmpty = -1008;    // no bytes between front and rear
inline constexpr i32 kJpgStatusUnknown = -1009;  // no recogniser knows the data

// Identifies the bytes queued in the block's get queue (wrapped queues are read in order) and
// fills the block's picture header: a Windows bitmap ("PICJ" / "PICP" when it wraps JPEG data),
// JPEG ("JPEG", "PJPG" when progressive; height negative, top row first), TGA, PCX, GIF ("GIFu")
// or TIFF ("TIFu"). A JPEG comment goes to the block's comment buffer when it has one, and the
// vendor's own application segment to picKind, picOrientation and the colour table. Returns 1
// when recognised, else 0 with the status above; also 0 (status 0) when the block's queryWants
// asked for a comment or a palette that the data does not hold.
u32 PegasusQuery(jpg::ParameterBlock* block);

// ---- whole pictures ------------------------------------------------------------------------

// Decodes the JPEG file `name` into the record's pixel block (reused, grown or made as the other
// readers do) at the record's wanted bytes a pixel (format bits 3-5; 0 means the screen's).
// Sets width, height (the target width when one is set), the pixel code (bits 0-2) and bits 3-5
// to 3, the file's. Returns 0, 60 when the file cannot be opened, or the memory manager's code
// for the pixel block; everything else is fatal.
ErrorCode JpgLoadPicture(const char* name, PictureRecord* record);
// The dispatch's entry: with a null name the file is the record's data folder path followed by
// its file name.
ErrorCode JpgLoadPictureFile(const char* name, PictureRecord* record);
// As JpgLoadPicture for a JPEG held whole in `source` (left as it is).
ErrorCode JpgLoadFromMemory(MemHandle source, PictureRecord* record);

// ---- step-wise -----------------------------------------------------------------------------

// Starts decoding the JPEG held in `source` into `record` (which must stay in place until the
// decode ends): queries, checks and initialises. A decode already under way is cancelled.
// Returns 0, or 33 / 34 / 35 (the decode is then over and `source` freed).
ErrorCode JpgStartStepwise(MemHandle source, PictureRecord* record);
// One request to the library, with the sound service before it: at most about `budgetMs` of
// rows (0: the rest of the picture). On the last one the picture is converted into the record,
// the work blocks and the source are freed and *done is 1. Returns 0, or 34 / 36 (the decode
// is then over, the record untouched), or 36 when no decode is under way.
ErrorCode JpgDecodeStep(u32 budgetMs, u8* done);
// Ends a decode under way (freeing its blocks and the source); nothing when there is none.
void JpgCancelStepwise();
// 1 while a step-wise decode is under way.
u16 JpgIsDecoding();

// ---- settings and brightness -----------------------------------------------------------------

// Output width for later decodes (0: the picture's own). A picture wider than it ends the
// program ("biWidth too small") or, step-wise, gives 33; a narrower one is stretched to it.
void JpgSetTargetWidth(u16 width);
// The brightness table for a percentage g: entry i = trunc(255.9 x (i / 255) ^ (100 / g));
// for g = 0 the identity (the table is then not used).
void JpgMakeBrightnessTable(u16 percent, std::array<u8, 256>* table);
// Passes the bytes [start, end) of the block through the brightness table of system option 0:
// kind 4 as 5-6-5 pixels (channels widened to 8 bits, looked up, packed again), kinds 6 and 7
// byte by byte. Nothing for other kinds, a percentage of 0, or a range outside the block.
void JpgApplyBrightnessInPlace(MemHandle pixels, u32 end, u32 start, u16 kind);
