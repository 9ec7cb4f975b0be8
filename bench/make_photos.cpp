// Writes camera-like 6000 x 4000 JPEGs, photo-001.jpg and on, each with other
// content, into a folder; files already there are kept.
//
//   lf_make_photos FOLDER COUNT

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/photo_jpeg.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lf_make_photos FOLDER COUNT\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const int count = std::atoi(argv[2]);
  std::filesystem::create_directories(folder);
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%03d.jpg", i);
    const auto file = folder / name;
    if (std::filesystem::exists(file)) continue;
    const auto bytes = lf::bench::MakeCameraJpeg(6000, 4000, 6, static_cast<uint32_t>(i));
    const auto part = folder / (std::string(name) + ".part");
    std::ofstream(part, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::rename(part, file);
  }
  return 0;
}
