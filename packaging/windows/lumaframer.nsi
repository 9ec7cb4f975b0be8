; The Windows installer (scripts/package.sh builds it with Debian's makensis):
; lumaframer.exe, lumaframer.com, the player and the licence list into
; Program Files or the user's own Programs folder, a Start-menu entry that
; opens the studio, "Open with Lumaframer Studio" on folders, and an
; uninstaller in Apps & features that removes exactly what was installed.
;
;   makensis -DARCH=x86_64|i686 -DVERSION=... -DNUMBERS=a.b.c.d -DFILES=DIR -DOUT=FILE lumaframer.nsi
;
; /S installs silently (for all users when run as an administrator, else for
; the current user; /AllUsers or /CurrentUser choose).

; The x86_64 installer is a 64-bit program itself: it runs where no 32-bit
; code does.
!if ${ARCH} == "x86_64"
  Target amd64-unicode
!else
  Target x86-unicode
!endif
SetCompressor /SOLID lzma
ManifestDPIAware true

!define APP "Lumaframer"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumaframer"
!define FOLDER_VERB "Software\Classes\Directory\shell\LumaframerStudio"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!if ${ARCH} == "x86_64"
  !define MULTIUSER_USE_PROGRAMFILES64
!endif
!include MultiUser.nsh
!include MUI2.nsh
!include x64.nsh

Name "${APP}"
OutFile "${OUT}"
BrandingText "${APP} ${VERSION}"

VIProductVersion "${NUMBERS}"
VIAddVersionKey /LANG=1033 "ProductName" "${APP}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP} ${VERSION} installer (${ARCH})"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\lumaframer.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Open Lumaframer Studio"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  !if ${ARCH} == "x86_64"
    ${IfNot} ${RunningX64}
      MessageBox MB_ICONSTOP "This is the installer for 64-bit Windows; use the one for 32-bit Windows (i686)." /SD IDOK
      Abort
    ${EndIf}
    SetRegView 64
  !endif
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !if ${ARCH} == "x86_64"
    SetRegView 64
  !endif
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Lumaframer"
  SetOutPath "$INSTDIR"
  File "${FILES}\lumaframer.exe"
  File "${FILES}\lumaframer.com"
  File "${FILES}\lumaframer.scr"
  File "${FILES}\licences.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Lumaframer Studio.lnk" "$INSTDIR\lumaframer.exe" "" "$INSTDIR\lumaframer.exe" 0

  WriteRegStr SHCTX "${FOLDER_VERB}" "" "Open with Lumaframer Studio"
  WriteRegStr SHCTX "${FOLDER_VERB}" "Icon" "$INSTDIR\lumaframer.exe,0"
  WriteRegStr SHCTX "${FOLDER_VERB}\command" "" '"$INSTDIR\lumaframer.exe" studio "%1"'

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Lumaframer developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lumaframer.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only what the installer wrote: the folder itself goes only when nothing
; else (a user's file) is left in it.
Section "Uninstall"
  Delete "$INSTDIR\lumaframer.exe"
  Delete "$INSTDIR\lumaframer.com"
  Delete "$INSTDIR\lumaframer.scr"
  Delete "$INSTDIR\licences.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Lumaframer Studio.lnk"
  DeleteRegKey SHCTX "${FOLDER_VERB}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
