/*
 * Builds the page that sends the browser on to the launch address, and keeps it in a private
 * folder for as long as the LaunchFile lives.
 */
#include "studio/launch.h"

namespace lf::studio {

namespace fs = std::filesystem;

std::string LaunchPage(const std::string& address) {
  // The address holds only URL characters: no escaping is needed.
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"refresh\" content=\"0;url=" + address + "\">\n"
         "<title>Lumaframer studio</title></head>\n"
         "<body><p><a href=\"" + address + "\">Open the Lumaframer studio</a></p></body></html>\n";
}

// If writing fails, the new folder is removed before rethrowing, because the destructor does not
// run when a constructor throws.
LaunchFile::LaunchFile(const std::string& address) : folder_(MakePrivateFolder()), file_(folder_ / "studio.html") {
  try {
    WritePrivateFile(file_, LaunchPage(address));
  } catch (...) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
    throw;
  }
}

LaunchFile::~LaunchFile() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

}  // namespace lf::studio
