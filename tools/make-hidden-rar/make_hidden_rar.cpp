// make-hidden-rar WORD KEY OUT.rar OUT.cpp
//
// Builds the file the show hides in its executable: a RAR archive (format 1.5 to
// 4.x, stored entries) of exactly 4907 bytes holding a greetings text and a small
// TGA picture. Writes it plainly to OUT.rar and, XORed with KEY, as a C++ source to
// OUT.cpp, together with the 85-character stored text that carries WORD with every
// character code raised by one at characters 51 to 74.
// Exit status 0 when both are written, 1 on a usage error, 2 when a write fails.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "base/version.h"
namespace {

constexpr size_t RarSize = 4907;
constexpr size_t WordLength = 24;
constexpr size_t StoredTextLength = 85;
constexpr size_t WordStart = 50;
constexpr int PictureSide = 36;

const char* const Manual =
    "usage: make-hidden-rar WORD KEY OUT.rar OUT.cpp\n"
    "Builds the file the show hides in its executable: a RAR archive (format 1.5 to 4.x,\n"
    "stored entries) of exactly 4907 bytes holding a greetings text and a small TGA\n"
    "picture. Writes it plainly to OUT.rar and, XORed with KEY, as a C++ source to\n"
    "OUT.cpp, together with the 85-character stored text that carries WORD with every\n"
    "character code raised by one. The build runs it; nobody needs to.\n"
    "\n"
    "  WORD     the hidden word: 24 printable ASCII characters without spaces\n"
    "  KEY      the byte the archive is XORed with, 1 to 255 (decimal or 0x hex)\n"
    "  --help   print this and end\n"
    "  --version  print the version and end\n"
    "\n"
    "Refused: a word of another length or with other characters, a key outside 1 to 255.\n"
    "\n"
    "Exit status: 0 both files written; 1 a refused word or key, or a usage error; 2 a\n"
    "file cannot be written.\n";

constexpr int UsageStatus = 1;
constexpr int FileStatus = 2;

[[noreturn]] void Fail(const std::string& message, int status = UsageStatus) {
  std::fprintf(stderr, "make-hidden-rar: %s\n", message.c_str());
  std::exit(status);
}


uint32_t Crc32(const uint8_t* bytes, size_t size) {
  return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(size)));
}

// A block's header CRC is the low half of the CRC-32 of everything after the CRC field.
void AppendBlock(std::vector<uint8_t>& rar, std::vector<uint8_t> afterCrc) {
  const uint32_t crc = Crc32(afterCrc.data(), afterCrc.size()) & 0xFFFF;
  PutLe16(rar, crc);
  rar.insert(rar.end(), afterCrc.begin(), afterCrc.end());
}

void AppendStoredFile(std::vector<uint8_t>& rar, const std::string& name, const std::vector<uint8_t>& data) {
  constexpr uint32_t LongBlock = 0x8000;       // the packed size follows as the block's data
  constexpr uint32_t UnixHost = 3;
  constexpr uint32_t DosTime = (20u << 25) | (1u << 21) | (1u << 16);  // 2000-01-01 00:00:00
  constexpr uint32_t RegularFile0644 = 0100644;
  std::vector<uint8_t> header;
  header.push_back(0x74);
  PutLe16(header, LongBlock);
  PutLe16(header, static_cast<uint32_t>(32 + name.size()));
  PutLe32(header, static_cast<uint32_t>(data.size()));  // packed size
  PutLe32(header, static_cast<uint32_t>(data.size()));  // unpacked size
  header.push_back(UnixHost);
  PutLe32(header, Crc32(data.data(), data.size()));
  PutLe32(header, DosTime);
  header.push_back(20);    // version needed: 2.0
  header.push_back(0x30);  // method: store
  PutLe16(header, static_cast<uint32_t>(name.size()));
  PutLe32(header, RegularFile0644);
  header.insert(header.end(), name.begin(), name.end());
  AppendBlock(rar, header);
  rar.insert(rar.end(), data.begin(), data.end());
}

// An evening sky: a blue gradient with a bright star a little off the centre.
std::vector<uint8_t> MakePicture() {
  std::vector<uint8_t> tga(18, 0);
  tga[2] = 2;  // uncompressed true colour
  tga[12] = PictureSide;
  tga[14] = PictureSide;
  tga[16] = 24;
  for (int row = PictureSide - 1; row >= 0; --row) {  // stored bottom-up
    for (int column = 0; column < PictureSide; ++column) {
      const int dx = column - 22;
      const int dy = row - 12;
      const int distance2 = dx * dx + dy * dy;
      const int glow = distance2 < 400 ? (400 - distance2) * 255 / 400 : 0;
      const int sky = 40 + row * 4;
      const int blue = std::min(255, sky + glow);
      const int green = std::min(255, sky / 3 + glow);
      const int red = std::min(255, sky / 5 + glow * 9 / 10);
      tga.push_back(static_cast<uint8_t>(blue));
      tga.push_back(static_cast<uint8_t>(green));
      tga.push_back(static_cast<uint8_t>(red));
    }
  }
  return tga;
}

std::vector<uint8_t> MakeGreetings(size_t length) {
  std::string text =
      "Vesper\r\n"
      "======\r\n"
      "\r\n"
      "You found the hidden part. Well done!\r\n"
      "\r\n"
      "This little archive was packed by the show's own build, byte by byte,\r\n"
      "and tucked away inside the executable. Nothing in it is needed to\r\n"
      "watch the show; it is here for the curious ones who read command\r\n"
      "lines and binaries for fun.\r\n"
      "\r\n"
      "Greetings go out to everyone who still writes software renderers at\r\n"
      "320 x 200, to the trackers who keep four channels busy, and to all\r\n"
      "who stayed until the last pattern.\r\n"
      "\r\n"
      "The picture beside this text is the evening star, 36 x 36 pixels.\r\n"
      "\r\n";
  const std::string pattern = "-=*=-  ";
  const std::string ending = "\r\n";
  if (text.size() + ending.size() > length) Fail("the greetings text does not fit the archive");
  // The rest of the archive's 4907 bytes: a border of stars, 63 columns wide.
  size_t column = 0;
  while (text.size() + ending.size() < length) {
    if (column == 63 && text.size() + ending.size() + 2 <= length) {
      text += "\r\n";
      column = 0;
      continue;
    }
    text += pattern[column % pattern.size()];
    ++column;
  }
  text += ending;
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> MakeRar() {
  const std::string textName = "greetings.txt";
  const std::string pictureName = "evening-star.tga";
  const std::vector<uint8_t> picture = MakePicture();

  std::vector<uint8_t> rar = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};  // marker block
  std::vector<uint8_t> mainHeader = {0x73};
  PutLe16(mainHeader, 0);   // flags
  PutLe16(mainHeader, 13);  // header size
  PutLe16(mainHeader, 0);   // reserved
  PutLe32(mainHeader, 0);   // reserved
  AppendBlock(rar, mainHeader);

  const size_t endBlockSize = 7;
  const size_t fixed = rar.size() + (32 + textName.size()) + (32 + pictureName.size()) + picture.size() + endBlockSize;
  if (fixed >= RarSize) Fail("the picture does not fit the archive");
  AppendStoredFile(rar, textName, MakeGreetings(RarSize - fixed));
  AppendStoredFile(rar, pictureName, picture);

  std::vector<uint8_t> endBlock = {0x7B};
  PutLe16(endBlock, 0x4000);
  PutLe16(endBlock, static_cast<uint32_t>(endBlockSize));
  AppendBlock(rar, endBlock);
  if (rar.size() != RarSize) Fail("the archive came out at " + std::to_string(rar.size()) + " bytes");
  return rar;
}

std::string MakeStoredText(const std::string& word) {
  std::string text = "Vesper - a show in 320 x 200 with music. Hello to ";
  if (text.size() != WordStart) Fail("the stored text's opening is not 50 characters");
  for (char c : word) text += static_cast<char>(c + 1);
  text += " & friends.";
  if (text.size() != StoredTextLength) Fail("the stored text is not 85 characters");
  return text;
}

void WriteFile(const char* path, const std::string& content) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr || std::fwrite(content.data(), 1, content.size(), file) != content.size() ||
      std::fclose(file) != 0) {
    Fail(std::string("cannot write \"") + path + "\": " + std::strerror(errno), FileStatus);
  }
}

std::string MakeSource(const std::string& storedText, const std::vector<uint8_t>& rar, uint8_t key) {
  std::string out = "// Generated by make-hidden-rar; do not edit.\n#include \"archive/hidden_data.h\"\n\n";
  out += "const char HiddenStoredText[HiddenStoredTextLength] = {";
  for (size_t i = 0; i < storedText.size(); ++i) {
    out += (i % 16 == 0 ? "\n  " : " ") + std::to_string(static_cast<int>(storedText[i])) + ",";
  }
  out += "\n};\n\nconst uint8_t HiddenFileBytes[HiddenFileSize] = {";
  for (size_t i = 0; i < rar.size(); ++i) {
    out += (i % 16 == 0 ? "\n  " : " ") + std::to_string(rar[i] ^ key) + ",";
  }
  out += "\n};\n\nconst uint8_t HiddenFileKey = " + std::to_string(key) + ";\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  AnswerVersion(argc, argv);
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(Manual, stdout);
    return 0;
  }
  if (argc != 5) Fail("usage: make-hidden-rar WORD KEY OUT.rar OUT.cpp (--help for the manual)");
  const std::string word = argv[1];
  if (word.size() != WordLength) Fail("the hidden word must have 24 characters");
  for (char c : word) {
    if (c < 0x21 || c > 0x7D) Fail("the hidden word must be printable ASCII without spaces");
  }
  char* end = nullptr;
  const long key = std::strtol(argv[2], &end, 0);
  if (*argv[2] == '\0' || *end != '\0' || key < 1 || key > 255) Fail("the key must be a byte from 1 to 255");

  const std::vector<uint8_t> rar = MakeRar();
  WriteFile(argv[3], std::string(rar.begin(), rar.end()));
  WriteFile(argv[4], MakeSource(MakeStoredText(word), rar, static_cast<uint8_t>(key)));
  return 0;
}
