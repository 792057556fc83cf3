; VELMORA's uninstaller, installed as uninstaller.bin beside velmora.exe.
;   makensis -DVERSION=<version> -DICON=<velmora.ico> -DOUTFILE=<uninstaller> uninstall.nsi
; Started by uninstall.exe (app/windows/uninstall_launcher.cpp) from a copy
; in a temporary folder, which it names with /PARKING=, with the install's
; folder as /FROM=; its arguments: [/S] [/RemoveUserData]. An NSIS program
; keeps its own file open while it runs, so it could not remove itself from
; the install. Exit codes: common.nsh. The install's own entry says whether
; it was made for everyone or for this user, however this is started.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; An administrator removes an install made for everyone; a user their own.
RequestExecutionLevel highest

!include "common.nsh"
!include MUI2.nsh
!include nsDialogs.nsh

Name "${APP}"
Caption "Remove ${APP}"
OutFile "${OUTFILE}"
BrandingText "${APP} ${VERSION}"
!define MUI_ICON "${ICON}"

Var ForEveryone ; 1 when the install was made for everyone
Var RemoveUserData ; 1 to remove this user's settings and stored sign-in
Var RemoveUserDataBox
Var Parking ; a folder of the waiting uninstall.exe, which Windows empties

Page custom ConfirmPage ConfirmPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} uninstaller"

Function .onInit
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/FROM=" $1
  ${If} ${Errors}
    !insertmacro Refuse ${EXIT_FAILED} "Start uninstall.exe in ${APP}'s folder to remove ${APP}."
  ${EndIf}
  StrCpy $INSTDIR $1
  ${GetOptions} $0 "/PARKING=" $Parking

  ClearErrors
  ${GetOptions} $0 "/RemoveUserData" $2
  ${If} ${Errors}
    StrCpy $RemoveUserData 0
  ${Else}
    StrCpy $RemoveUserData 1
  ${EndIf}

  ; For whom it was installed: the entry that names this folder.
  StrCpy $ForEveryone 0
  ReadRegStr $3 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $4 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $3 == $INSTDIR
  ${AndIf} $4 != $INSTDIR
    StrCpy $ForEveryone 1
  ${EndIf}
  ${If} $ForEveryone == 1
    UserInfo::GetAccountType
    Pop $5
    ${If} $5 != "Admin"
      !insertmacro Refuse ${EXIT_NOT_ALLOWED} "${APP} was installed for everyone on this PC: only an administrator can remove it."
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  !insertmacro WaitUntilClosed "$INSTDIR"
FunctionEnd

Function ConfirmPage
  !insertmacro MUI_HEADER_TEXT "Remove ${APP}" "${APP} will be removed from this PC."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 48u "${APP} will be removed from $INSTDIR.$\r$\n$\r$\nYour settings and your stored sign-in stay on this PC, for a later install, unless you remove them too."
  Pop $0
  ${NSD_CreateCheckbox} 0 56u 100% 12u "&Also remove my settings and my stored sign-in"
  Pop $RemoveUserDataBox
  ${If} $RemoveUserData == 1
    ${NSD_Check} $RemoveUserDataBox
  ${EndIf}
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:&Remove"
  nsDialogs::Show
FunctionEnd

Function ConfirmPageLeave
  ${NSD_GetState} $RemoveUserDataBox $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $RemoveUserData 1
  ${Else}
    StrCpy $RemoveUserData 0
  ${EndIf}
FunctionEnd

; This user's settings (the registry, as Qt keeps them), what VELMORA keeps
; in the local app-data folder, and the sign-in in Credential Manager (every
; generic credential named velmora/...).
Function RemoveThisUsersData
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  SetShellVarContext current
  RMDir /r "$LOCALAPPDATA\velmora"
  ${If} $ForEveryone == 1
    SetShellVarContext all
  ${EndIf}
  System::Call 'advapi32::CredEnumerateW(w "velmora/*", i 0, *i .r1, *p .r2) i .r0'
  ${If} $0 != 0
    StrCpy $3 0
    ${While} $3 < $1
      IntOp $4 $3 * 8
      IntPtrOp $4 $2 + $4
      System::Call '*$4(p .r5)'
      System::Call '*$5(i, i .r6, w .r7)'
      System::Call 'advapi32::CredDeleteW(w r7, i r6, i 0)'
      IntOp $3 $3 + 1
    ${EndWhile}
    System::Call 'advapi32::CredFree(p r2)'
  ${EndIf}
FunctionEnd

Section "Remove"
  !insertmacro AbortWhileRunning "$INSTDIR" "nothing was removed"

  ; Only what the setup put there.
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\tls"
  RMDir /r "$INSTDIR\imageformats"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\velmora.exe"
  Delete "$INSTDIR\velmora.ico"
  Delete "$INSTDIR\uninstaller.bin"
  ; uninstall.exe waits for this to end: Windows does not delete a running
  ; program's file, but moves it, within its drive. Into uninstall.exe's
  ; temporary folder, or beside the install's folder, and deleted when
  ; Windows next starts.
  Delete "$INSTDIR\uninstall.exe"
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
  ${AndIf} $Parking != ""
    Rename "$INSTDIR\uninstall.exe" "$Parking\uninstall-removed.exe"
    Delete /REBOOTOK "$Parking\uninstall-removed.exe"
    RMDir /REBOOTOK "$Parking"
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    GetTempFileName $1 "$INSTDIR\.."
    Delete $1
    Rename "$INSTDIR\uninstall.exe" $1
    Delete /REBOOTOK $1
  ${EndIf}
  RMDir "$INSTDIR"
  ${If} ${FileExists} "$INSTDIR\velmora.exe"
  ${OrIf} ${FileExists} "$INSTDIR\*.dll"
    SetErrorLevel ${EXIT_FAILED}
    Abort "Some of ${APP}'s files in $INSTDIR could not be removed."
  ${EndIf}

  Delete "$SMPROGRAMS\${APP}.lnk"
  ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "WrotePolicy"
  ${If} $0 == 1
    DeleteRegValue HKLM "${POLICY_KEY}" "ServerUrl"
    DeleteRegKey /ifempty HKLM "${POLICY_KEY}"
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${If} $RemoveUserData == 1
    Call RemoveThisUsersData
    DetailPrint "Your settings and your stored sign-in were removed."
  ${Else}
    DetailPrint "Your settings and your stored sign-in stay on this PC."
  ${EndIf}
SectionEnd
