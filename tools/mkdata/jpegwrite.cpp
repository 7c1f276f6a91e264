#include "jpegwrite.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// libjpeg's header needs <cstdio> before it.
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace {

struct ErrorTrap {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

[[noreturn]] void Fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}
void Quiet(j_common_ptr) {}

// All libjpeg work between setjmp and a possible longjmp lives here, with no C++ objects whose
// destructors a longjmp would skip. The compressed bytes come back in a malloc'd buffer.
bool Compress(const uint8_t* rgb, int w, int h, int quality, unsigned char** buffer,
              unsigned long* size) {
  jpeg_compress_struct info;
  ErrorTrap trap;
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = Fail;
  trap.manager.output_message = Quiet;
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = static_cast<size_t>(w) * 3;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + stride * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool MkEncodeJpeg(const uint8_t* rgb, int w, int h, int quality, std::vector<uint8_t>* out) {
  out->clear();
  if (rgb == nullptr || w <= 0 || h <= 0 || w > 65500 || h > 65500 || quality < 1 ||
      quality > 100) {
    return false;
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool done = Compress(rgb, w, h, quality, &buffer, &size);
  if (done) out->assign(buffer, buffer + size);
  std::free(buffer);
  return done;
}
