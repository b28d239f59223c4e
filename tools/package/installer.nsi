; The setup program for Windows users: puts stavenor2000.fxt into the
; plug-in folder the user chooses, for the current user alone, with an
; uninstaller beside it and an entry in the user's list of installed
; programs. make_package.py compiles it with makensis and these defines:
;
;   DLL        the plug-in to install (a path on the building machine)
;   VERSION    its version, "1.07"
;   PRODUCT    its product name, from the DLL's version resource
;   PUBLISHER  its maker, from the same
;   COPYRIGHT  its copyright line, from the same
;   OUTFILE    the setup program to write
;
; Silent installs take /S and /D=FOLDER (last on the command line, as NSIS
; installers take it); the uninstaller takes /S, and then keeps the
; plug-in's settings.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PLUGIN "stavenor2000.fxt"
!define HELPER "Tamber2000.fxt"
!define UNINSTALLER "Uninstall Stavenor.exe"
!define UNINSTALL_LIST "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_LIST}\KelmoorStavenor"
!define SETTINGS_KEY "Software\KelmoorPlugins\Stavenor"
!define SETTINGS_PARENT "Software\KelmoorPlugins"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PUBLISHER} ${PRODUCT} ${VERSION}"
; The folder chosen last time, while the plug-in is installed; else the
; usual place of Finale's plug-ins.
InstallDir "$PROGRAMFILES\Finale\Plug-ins"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

Var CreatedFolder
Var CreatedList

!define MUI_ABORTWARNING
!define MUI_DIRECTORYPAGE_TEXT_TOP "Choose Finale's plug-in folder: the folder that holds Finale's own .fxt plug-ins and the helper plug-in ${HELPER}. Setup copies ${PLUGIN} into it; Finale shows the command $\"Kelmoor Stavenor [v ${VERSION}]...$\" in its plug-in menu at its next start."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Finale's plug-in folder"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckPluginFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} ${VERSION} is installed in $INSTDIR.$\r$\n$\r$\nRestart Finale: the command is in its plug-in menu. Stavenor Guide.html, in the zip beside this setup, shows what each choice of its dialog does."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; A folder that does not look like Finale's plug-in folder: the user is
; warned and may choose another.
Function CheckPluginFolder
    ${IfNot} ${FileExists} "$INSTDIR\*.fxt"
        MessageBox MB_YESNO|MB_ICONEXCLAMATION "$INSTDIR holds no .fxt file, so it does not look like Finale's plug-in folder.$\r$\n$\r$\nInstall ${PLUGIN} there anyway?" /SD IDYES IDYES +2
        Abort
    ${ElseIfNot} ${FileExists} "$INSTDIR\${HELPER}"
        MessageBox MB_YESNO|MB_ICONEXCLAMATION "$INSTDIR holds no ${HELPER}. The plug-in needs this helper plug-in beside it, in the same folder; without it the command shows $\"The Tamber Plug-in (${HELPER}) could not be found.$\"$\r$\n$\r$\nInstall ${PLUGIN} there anyway?" /SD IDYES IDYES +2
        Abort
    ${EndIf}
FunctionEnd

; Takes the plug-in away first, as the step that tells whether Finale has
; it loaded: a loaded DLL cannot be deleted (it can be opened for writing
; under Wine, and renamed under Windows, so neither tells). When it cannot
; be deleted, says so and ends with exit code 3, nothing else changed.
!macro RemovePluginOrQuit WHAT
    ${If} ${FileExists} "$INSTDIR\${PLUGIN}"
        ClearErrors
        Delete "$INSTDIR\${PLUGIN}"
        ${If} ${Errors}
            MessageBox MB_OK|MB_ICONSTOP "${PLUGIN} in $INSTDIR is in use: Finale has it loaded.$\r$\n$\r$\nQuit Finale and run ${WHAT} again. Nothing was changed." /SD IDOK
            SetErrorLevel 3
            Quit
        ${EndIf}
    ${EndIf}
!macroend

Section "Install"
    ; Nothing is written before this, so that a plug-in in use is left as
    ; it was, with its uninstaller and its entry.
    !insertmacro RemovePluginOrQuit "this setup"
    ; -1: no such folder yet (an empty one is 0).
    StrCpy $CreatedFolder 0
    ${DirState} "$INSTDIR" $1
    ${If} $1 == -1
        StrCpy $CreatedFolder 1
    ${EndIf}
    ; Whether the user's list of installed programs has a key yet (a new
    ; account's has none): the uninstaller takes away only what this made.
    StrCpy $CreatedList 0
    ClearErrors
    EnumRegKey $1 HKCU "${UNINSTALL_LIST}" 0
    ${If} ${Errors}
        StrCpy $CreatedList 1
    ${EndIf}
    SetOutPath "$INSTDIR"
    SetOverwrite on
    File "/oname=${PLUGIN}" "${DLL}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ; An older entry's flags stay when installing over it.
    ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "CreatedFolder"
    ${If} $1 == 1
        StrCpy $CreatedFolder 1
    ${EndIf}
    ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "CreatedList"
    ${If} $1 == 1
        StrCpy $CreatedList 1
    ${EndIf}
    ; The size of what was installed, in KiB, as the list of programs shows it.
    FileOpen $0 "$INSTDIR\${PLUGIN}" r
    FileSeek $0 0 END $1
    FileClose $0
    FileOpen $0 "$INSTDIR\${UNINSTALLER}" r
    FileSeek $0 0 END $2
    FileClose $0
    IntOp $1 $1 + $2
    IntOp $1 $1 + 1023
    IntOp $1 $1 / 1024
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $1
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "CreatedFolder" $CreatedFolder
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "CreatedList" $CreatedList
SectionEnd

Section "Uninstall"
    !insertmacro RemovePluginOrQuit "the uninstaller"
    ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "CreatedFolder"
    ReadRegDWORD $2 HKCU "${UNINSTALL_KEY}" "CreatedList"
    Delete "$INSTDIR\${UNINSTALLER}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${If} $2 == 1
        DeleteRegKey /ifempty HKCU "${UNINSTALL_LIST}"
    ${EndIf}
    ; The folder goes only when this setup made it and it is empty now.
    ${If} $1 == 1
        RMDir "$INSTDIR"
    ${EndIf}
    MessageBox MB_YESNO|MB_ICONQUESTION "Remove the plug-in's settings too (the dialog's last choices and whether the final-layout warning shows, in HKEY_CURRENT_USER\${SETTINGS_KEY})?" /SD IDNO IDNO keep
        DeleteRegKey HKCU "${SETTINGS_KEY}"
        DeleteRegKey /ifempty HKCU "${SETTINGS_PARENT}"
    keep:
SectionEnd
