; What the setup program (velmora.nsi) and the uninstaller (uninstall.nsi)
; share: names, registry places, exit codes and the check for a running
; VELMORA.

!define APP "VELMORA"
!define PUBLISHER "VELMORA"
!define COPYRIGHT "Copyright (C) 2026 VELMORA"
; Apps & features' entry, under HKLM (everyone) or HKCU (this user): it also
; remembers where and for whom VELMORA was installed.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\velmora"
; The machine policy VELMORA reads (ServerUrl).
!define POLICY_KEY "Software\Policies\VELMORA"
; The user's own settings, as Qt keeps them.
!define SETTINGS_KEY "Software\velmora"

; Exit codes, which deployment tools read (README, "Windows").
!define EXIT_CANCELLED 1 ; the user said no
!define EXIT_FAILED 2 ; a file could not be written or removed
!define EXIT_RUNNING 3 ; VELMORA of this install is running
!define EXIT_NEWER_INSTALLED 4 ; a downgrade, silently, without /AllowDowngrade
!define EXIT_OTHER_INSTALL 5 ; installed for the other scope, or in another folder
!define EXIT_NOT_ALLOWED 6 ; for everyone without an administrator

!include LogicLib.nsh
!include FileFunc.nsh

; $R9 = 1 when velmora.exe in DIR is in use: Windows refuses to open a
; running program's file for writing, whoever runs it.
!macro VelmoraInUse DIR
  StrCpy $R9 0
  ${If} ${FileExists} "${DIR}\velmora.exe"
    ClearErrors
    FileOpen $R8 "${DIR}\velmora.exe" a
    ${If} ${Errors}
      StrCpy $R9 1
    ${Else}
      FileClose $R8
    ${EndIf}
  ${EndIf}
!macroend

; Waits until no VELMORA of the install in DIR runs: asks with Retry and
; Cancel; silently, or on Cancel, ends with EXIT_RUNNING or EXIT_CANCELLED
; before anything was changed.
!macro WaitUntilClosed DIR
  ${Do}
    !insertmacro VelmoraInUse "${DIR}"
    ${If} $R9 == 0
      ${Break}
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel ${EXIT_RUNNING}
      Quit
    ${EndIf}
    ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${APP} is running. Close it to continue." IDCANCEL`
      SetErrorLevel ${EXIT_CANCELLED}
      Quit
    ${EndIf}
  ${Loop}
!macroend

; In a section: the same, when VELMORA was started while the pages were
; shown; Cancel, or silently, ends the setup as failed with `untouched`
; (what was not changed) before anything is written.
!macro AbortWhileRunning DIR untouched
  ${Do}
    !insertmacro VelmoraInUse "${DIR}"
    ${If} $R9 == 0
      ${Break}
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel ${EXIT_RUNNING}
      Abort "${APP} is running; ${untouched}."
    ${EndIf}
    ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${APP} is running. Close it to continue." IDCANCEL`
      Abort "${APP} is running; ${untouched}."
    ${EndIf}
  ${Loop}
!macroend

; Ends the program with `code` after telling the user `text` (silently, only the code).
!macro Refuse code text
  MessageBox MB_OK|MB_ICONSTOP "${text}" /SD IDOK
  SetErrorLevel ${code}
  Quit
!macroend
