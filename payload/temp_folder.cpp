#include "payload/temp_folder.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "payload/extract.h"

namespace lf {

namespace {

std::string RandomName() {
  std::random_device device;
  const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::seed_seq seq{device(), device(), device(), device(), static_cast<uint32_t>(now),
                    static_cast<uint32_t>(now >> 32)};
  std::mt19937_64 mix(seq);
  char name[40];
  std::snprintf(name, sizeof name, "lumaframer-%016llx", static_cast<unsigned long long>(mix()));
  return name;
}

}  // namespace

TempFolder::TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}

TempFolder::TempFolder(const std::filesystem::path& parent) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto candidate = parent / RandomName();
    // create_directory is false when the name exists already: never share one.
    if (std::filesystem::create_directory(candidate)) {
      std::error_code ec;
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a private temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::operator/(std::string_view name) const {
  return path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::filesystem::path TempFolder::ItemFile(std::string_view stem, std::string_view ext) const {
  return *this / ItemFileName(stem, ext);
}

}  // namespace lf
