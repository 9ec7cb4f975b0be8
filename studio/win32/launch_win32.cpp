/*
 * Gives the studio private places on Windows and opens pages. MakePrivateFolder and
 * WritePrivateFile create a folder and files whose access list admits only the current user, built
 * by OwnerOnly from the SID that UserSid reads from the process token. OpenInBrowser hands a file
 * to the shell. Failures throw std::runtime_error with the Windows error code.
 */
#include <windows.h>

#include <objbase.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "payload/path_text.h"
#include "studio/launch.h"
#include "studio/random_bytes.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

// Lets a unique_ptr release the security descriptor the conversion call allocates with LocalAlloc.
struct LocalFreer {
  void operator()(void* p) const { LocalFree(p); }
};

std::string LastError(const std::string& doing) { return doing + " (error " + std::to_string(GetLastError()) + ")"; }

// The current user's SID as text ("S-1-5-21-...").
std::wstring UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) throw std::runtime_error(LastError("cannot read the user"));
  DWORD size = 0;
  // This first call fails by design, reporting the size the token's user record needs.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<uint8_t> buffer(size);
  const BOOL ok = GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!ok) throw std::runtime_error(LastError("cannot read the user"));
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
    throw std::runtime_error(LastError("cannot read the user"));
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

// An access list that lets the user alone in, inherited by what a folder holds.
std::unique_ptr<void, LocalFreer> OwnerOnly(bool folder) {
  // P stops the list inheriting its parent's entries, OICI passes a folder's entry to files and
  // folders inside it, and FA grants full access to that one SID.
  const std::wstring sddl = std::wstring(L"D:P(A;") + (folder ? L"OICI" : L"") + L";FA;;;" + UserSid() + L")";
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
    throw std::runtime_error(LastError("cannot make an access list"));
  return std::unique_ptr<void, LocalFreer>(sd);
}

}  // namespace

fs::path MakePrivateFolder() {
  std::wstring temp(MAX_PATH + 1, L'\0');
  const DWORD n = GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
  // GetTempPathW returns the length without the terminator, or the size it needed when the buffer
  // was too short, which is refused.
  if (n == 0 || n > temp.size()) throw std::runtime_error(LastError("cannot find the temporary folder"));
  temp.resize(n);
  const auto sd = OwnerOnly(true);
  SECURITY_ATTRIBUTES sa{sizeof sa, sd.get(), FALSE};
  // Six random bytes give six hex digits; a name already taken leads to another try, up to 16,
  // while any other error stops at once.
  for (int attempt = 0; attempt < 16; ++attempt) {
    uint8_t salt[6];
    FillRandom(salt);
    std::wstring name = L"lumaframer-studio-";
    for (const uint8_t b : salt) name += L"0123456789abcdef"[b & 15];
    const fs::path folder = fs::path(temp) / name;
    if (CreateDirectoryW(folder.c_str(), &sa)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error(LastError("cannot make a folder in " + PathText(fs::path(temp))));
}

void WritePrivateFile(const fs::path& file, const std::string& text) {
  const auto sd = OwnerOnly(false);
  SECURITY_ATTRIBUTES sa{sizeof sa, sd.get(), FALSE};
  // CREATE_NEW fails on an existing file, so none is written over, and share mode 0 keeps others
  // out while writing.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, &sa, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error(LastError("cannot write " + PathText(file)));
  DWORD written = 0;
  const BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(h);
  if (!ok || written != text.size()) throw std::runtime_error(LastError("cannot write " + PathText(file)));
}

void OpenInBrowser(const fs::path& file) {
  // The shell's handlers may need COM on the calling thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32.
  if (rc <= 32) {
    // No program for .html files (a bare system): the one for web
    // addresses, which is the browser, is given the file instead.
    std::wstring browser(MAX_PATH * 2, L'\0');
    DWORD n = static_cast<DWORD>(browser.size());
    // On entry n holds the buffer's size in wide characters.
    if (SUCCEEDED(AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, L"http", L"open", browser.data(), &n))) {
      browser.resize(wcslen(browser.c_str()));
      const std::wstring argument = L"\"" + file.wstring() + L"\"";
      rc = reinterpret_cast<INT_PTR>(
          ShellExecuteW(nullptr, L"open", browser.c_str(), argument.c_str(), nullptr, SW_SHOWNORMAL));
    }
  }
  // Only a successful CoInitializeEx, including S_FALSE on a thread already set up, is balanced,
  // leaving the thread's own COM state as it was.
  if (SUCCEEDED(com)) CoUninitialize();
  if (rc <= 32) throw std::runtime_error("Windows found no browser to open " + PathText(file) + " (error " +
                                         std::to_string(rc) + ")");
}

}  // namespace lf::studio
