/*
 * Pairs first and family names by index arithmetic into a fixed list, women and men alternating,
 * then writes that text enciphered. Nothing is random, so each build gives the same names in the
 * same order.
 */
#include "ainames.h"

#include <array>
#include <filesystem>
#include <span>

#include "cipher.h"

namespace {

constexpr std::array<const char*, 14> kFemale = {
    "Ailsa", "Brenna", "Corin", "Delphine", "Elowen", "Fenna", "Gisla",
    "Hester", "Ilse", "Jorun", "Kestrel", "Liesl", "Marisol", "Noor"};
constexpr std::array<const char*, 14> kMale = {
    "Alder", "Bram", "Caspian", "Dunstan", "Eamon", "Fitz", "Gorran",
    "Hallam", "Ivo", "Jasper", "Keir", "Lorcan", "Merrick", "Niall"};
constexpr std::array<const char*, 20> kFamily = {
    "Ashcombe", "Brackenridge", "Carrow", "Dunmore", "Eskdale", "Fairholm", "Glenross",
    "Heathwick", "Inchmurrin", "Juniperly", "Kilbarra", "Larkspur", "Moorfoot", "Nethercott",
    "Oakhurst", "Pennywhistle", "Quillby", "Rookhaven", "Saltmarsh", "Thistlegate"};

}  // namespace

std::string MkBuildNameFileText() {
  std::string text;
  for (int i = 0; i < 4 * 70; ++i) {
    const int sex = i % 2;
    const int k = i / 2;  // 0..139: 14 first names by 10 family names for each sex
    const char* first = sex == 0 ? kFemale[k % 14] : kMale[k % 14];
    // The family name moves on once per 14 first names, so no full name repeats within a sex; men
    // start 7 further on. Entry 31 has k = 15: "Bram" with family 1 + 7 = 8, "mBram Inchmurrin".
    const char* family = kFamily[(k / 14 + 7 * sex) % kFamily.size()];
    text += sex == 0 ? 'f' : 'm';
    text += first;
    text += ' ';
    text += family;
    text += "\r\n";
  }
  text += "END\r\n";
  return text;
}

bool MkWriteNameFile(const std::string& out) {
  const std::string folder = out + "/aidata";
  std::error_code error;
  // The error code keeps this from throwing; it is not examined, and only the write's result is
  // returned.
  std::filesystem::create_directories(folder, error);
  const std::string text = MkBuildNameFileText();
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return MkWriteEncipheredFile(folder + "/plrtxt.nam", bytes, 0x4E414D45u);
}
