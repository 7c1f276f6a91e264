/*
 * Puts bytes and text on disk through one binary writer and makes folders, turning a failure into
 * false and a line on stderr.
 */
#include "files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

bool MkWriteBytes(const std::string& path, std::span<const uint8_t> bytes) {
  const std::filesystem::path file(path);
  std::error_code ignored;  // a folder that cannot be made shows as the file that cannot be opened
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  bool written = out != nullptr &&
                 (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size());
  // Buffered bytes may reach the disk only at fclose, so a full disk can first show here.
  if (out != nullptr && std::fclose(out) != 0) written = false;
  if (!written) std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
  return written;
}

bool MkWriteTextFile(const std::string& path, const std::string& text) {
  return MkWriteBytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool MkMakeFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // Asks for the end state, not what create_directories returned, so a folder that already existed
  // counts as success.
  if (std::filesystem::is_directory(path, error)) return true;
  std::fprintf(stderr, "mkdata: cannot make the folder %s\n", path.c_str());
  return false;
}
