; The VELMORA setup program: installs the portable folder made by
; scripts/windows/build.sh for the current user or for everyone on the PC,
; with a Start-menu entry, the uninstaller (uninstall.nsi, built first) and
; an entry in Apps & features.
;   makensis -DVERSION=<version> -DSOURCE=<folder> -DUNINSTALLER=<uninstaller>
;            -DLAUNCHER=<uninstall.exe> -DOUTFILE=<setup.exe> velmora.nsi
; Silent: setup.exe /S [/AllUsers | /CurrentUser] [/SERVER=https://...]
;         [/AllowDowngrade] [/D=folder, last]
; An existing install is upgraded in place, for whom and where it was made.

Unicode true
; 64-bit, like the program: it runs where a 64-bit Wine or Windows runs.
Target amd64-unicode
SetCompressor /SOLID lzma
; A file that cannot be written ends the setup as failed; it is never skipped.
AllowSkipFiles off

!include "common.nsh"
!include WordFunc.nsh

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "VELMORA"
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
; The scope and the folder of an existing install are found in its entry.
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_NOUNINSTALL
!include MultiUser.nsh
!include MUI2.nsh
!include x64.nsh

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${APP} ${VERSION}"
!define MUI_ICON "${SOURCE}\velmora.ico"

Var GivenDir ; /D=, honoured over the default folder
Var Server ; /SERVER=
Var Upgrade ; 1 when this replaces an install of the chosen scope
Var InstalledVersion
Var WelcomeTitle
Var WelcomeText

; Always shown, so that a setup opened by mistake changes nothing without
; a click; on an upgrade the only page before the files are written.
!define MUI_WELCOMEPAGE_TITLE "$WelcomeTitle"
!define MUI_WELCOMEPAGE_TEXT "$WelcomeText"
!insertmacro MUI_PAGE_WELCOME
!define MULTIUSER_PAGE_CUSTOMFUNCTION_PRE SkipOnUpgrade
!define MULTIUSER_PAGE_CUSTOMFUNCTION_LEAVE ScopeChosen
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\velmora.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} setup"

; For the scope now chosen: refuses an install that would stand beside one
; of the other scope (two entries, two Start-menu items), finds the one it
; upgrades, and judges a downgrade. $0 = 1 on the scope page (stay there),
; 0 at the start (end the setup).
Function JudgeExistingInstall
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $MultiUser.InstallMode == "CurrentUser"
  ${AndIf} $1 != ""
  ${AndIf} $2 == ""
    StrCpy $3 "${APP} is already installed for everyone on this PC, in $1. Upgrade it with this setup for everyone (as an administrator, /AllUsers), or remove it first."
    Goto refuse
  ${EndIf}
  ${If} $MultiUser.InstallMode == "AllUsers"
  ${AndIf} $2 != ""
  ${AndIf} $1 == ""
    StrCpy $3 "${APP} is already installed for you alone, in $2. Upgrade it with this setup for the current user (/CurrentUser), or remove it first."
    Goto refuse
  ${EndIf}

  StrCpy $Upgrade 0
  StrCpy $InstalledVersion ""
  ReadRegStr $4 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $4 != ""
    StrCpy $Upgrade 1
    ReadRegStr $InstalledVersion SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
    ${If} $GivenDir != ""
    ${AndIf} $GivenDir != $4
      StrCpy $3 "${APP} is already installed in $4. Remove it first to install it in $GivenDir."
      Goto refuse
    ${EndIf}
    StrCpy $INSTDIR $4
  ${ElseIf} $GivenDir != ""
    StrCpy $INSTDIR $GivenDir
  ${EndIf}
  Return

refuse:
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONEXCLAMATION $3
    Abort
  ${EndIf}
  !insertmacro Refuse ${EXIT_OTHER_INSTALL} $3
FunctionEnd

Function JudgeDowngrade
  ${If} $InstalledVersion == ""
    Return
  ${EndIf}
  ${VersionCompare} $InstalledVersion "${VERSION}" $5
  ${If} $5 != 1
    Return
  ${EndIf}
  ${GetParameters} $6
  ClearErrors
  ${GetOptions} $6 "/AllowDowngrade" $7
  ${IfNot} ${Errors}
    Return
  ${EndIf}
  ${If} ${Silent}
    SetErrorLevel ${EXIT_NEWER_INSTALLED}
    Quit
  ${EndIf}
  ${If} ${Cmd} `MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "${APP} $InstalledVersion is installed, which is newer than ${VERSION}. Replace it with the older ${VERSION}?" IDNO`
    SetErrorLevel ${EXIT_CANCELLED}
    Quit
  ${EndIf}
FunctionEnd

; $Server = what follows /SERVER= up to a space (a URL holds none), without
; quotes. GetOptions would end it at the first "/" of "https://".
Function ReadServerOption
  StrCpy $Server ""
  ${GetParameters} $6
  ${StrStr} $7 $6 "/SERVER="
  ${If} $7 == ""
    Return
  ${EndIf}
  StrCpy $7 $7 "" 8
  StrCpy $8 0
  ${Do}
    StrCpy $9 $7 1 $8
    ${If} $9 == ""
    ${OrIf} $9 == " "
      ${Break}
    ${EndIf}
    ${If} $9 != '"'
      StrCpy $Server "$Server$9"
    ${EndIf}
    IntOp $8 $8 + 1
  ${Loop}
FunctionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    !insertmacro Refuse ${EXIT_NOT_ALLOWED} "${APP} needs 64-bit Windows."
  ${EndIf}
  SetRegView 64
  ; /D= is set before this runs; the scope's default folder would replace it.
  StrCpy $GivenDir $INSTDIR
  !insertmacro MULTIUSER_INIT

  Call ReadServerOption
  ${If} $Server != ""
  ${AndIf} $MultiUser.InstallMode != "AllUsers"
    !insertmacro Refuse ${EXIT_NOT_ALLOWED} "/SERVER= sets the server for every user of this PC: install for everyone (/AllUsers, as an administrator)."
  ${EndIf}

  StrCpy $0 0
  Call JudgeExistingInstall
  Call JudgeDowngrade
  !insertmacro WaitUntilClosed "$INSTDIR"
  ${If} $Upgrade == 1
    StrCpy $WelcomeTitle "Upgrade ${APP}"
    StrCpy $WelcomeText "${APP} $InstalledVersion in $INSTDIR will be replaced by ${APP} ${VERSION}, for the same users and in the same folder. Your settings and your stored sign-in stay.$\r$\n$\r$\nClick Next to upgrade."
  ${Else}
    StrCpy $WelcomeTitle "Install ${APP} ${VERSION}"
    StrCpy $WelcomeText "${APP} lists the production goods issues still to be posted to SAP and keeps the bills of materials.$\r$\n$\r$\nClick Next to continue."
  ${EndIf}
FunctionEnd

; An upgrade keeps the scope and the folder it was installed with.
Function SkipOnUpgrade
  ${If} $Upgrade == 1
    Abort
  ${EndIf}
FunctionEnd

Function ScopeChosen
  StrCpy $0 1
  Call JudgeExistingInstall
  Call JudgeDowngrade
FunctionEnd

Section "VELMORA" Main
  SectionIn RO
  !insertmacro AbortWhileRunning "$INSTDIR" "nothing was changed"

  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  File "/oname=uninstaller.bin" "${UNINSTALLER}"
  File "${LAUNCHER}"
  CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\velmora.exe" "" "$INSTDIR\velmora.ico"
  ; SHCTX: HKCU for the current user, HKLM for everyone, as chosen.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmora.ico"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  ${If} $Server != ""
    WriteRegStr HKLM "${POLICY_KEY}" "ServerUrl" $Server
    ; Removed with VELMORA only when this setup wrote it.
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "WrotePolicy" 1
  ${EndIf}
SectionEnd
