; The setup program for Windows users. It installs for the machine, with
; administrator rights:
;
;   stavenor2000.fxt           into Finale's plug-in folder (the only file put there)
;   Uninstall Stavenor.exe     } into the plug-in's own folder,
;   Stavenor Guide.html        } $PROGRAMFILES\Kelmoor\Stavenor
;   Stavenor Guide.lnk         into the Start menu of all users, opening the guide
;
; and the machine's entry in the list of installed programs,
; HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KelmoorStavenor, in
; the registry's 32-bit view (on 64-bit Windows under WOW6432Node, where the
; list of programs finds the entries of 32-bit programs: the plug-in is one).
; make_package.py compiles it with makensis and these defines:
;
;   DLL        the plug-in to install (a path on the building machine)
;   GUIDE      the illustrated guide, Stavenor Guide.html (a path on the building machine)
;   VERSION    its version, "1.07"
;   PRODUCT    its product name, from the DLL's version resource
;   PUBLISHER  its maker, from the same
;   COPYRIGHT  its copyright line, from the same
;   OUTFILE    the setup program to write
;
; Silent installs take /S and /D=FOLDER (last on the command line, as NSIS
; installers take it); without /D= the folder is the one the page proposes.
; The uninstaller takes /S, and then keeps the settings of the user running it.
;
; Every change is checked, and a failure leaves everything as it was: the
; new files are first written beside the old ones under temporary names,
; the old ones are moved aside, the new ones put in their place, and only
; then are the old ones deleted (a copy kept in the setup's temporary folder
; until the end), so that any step that fails can be undone. The plug-in in
; use is found by that deletion: a loaded DLL can be renamed but not deleted.
; The exit codes:
;
;   0  installed (or uninstalled)
;   1  cancelled by the user
;   3  a file is in use by another program (Finale, or a virus scanner, a backup program...)
;   4  no rights to change a folder
;   5  the disk is full
;   6  another failure to write: a file marked read-only, or a failure named
;      with the system's words
;   7  the uninstaller is not the one of the installed copy (nothing removed)
;
; A copy an earlier setup installed for one account alone (its plug-in and
; "Uninstall Stavenor.exe" in the plug-in folder, its entry in that
; account's list of installed programs) is replaced by the machine's when
; that account runs this setup: its folder is the one proposed, and its
; files and entry go as the machine's are written.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true
AllowSkipFiles off

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PLUGIN "stavenor2000.fxt"
!define HELPER "Tamber2000.fxt"
!define UNINSTALLER "Uninstall Stavenor.exe"
!define GUIDE_FILE "Stavenor Guide.html"
!define SHORTCUT_FILE "Stavenor Guide.lnk"
!define OWN_FOLDER "$PROGRAMFILES\Kelmoor\Stavenor"
!define UNINSTALL_LIST "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define ENTRY_KEY "${UNINSTALL_LIST}\KelmoorStavenor"
!define SETTINGS_KEY "Software\KelmoorPlugins\Stavenor"
!define SETTINGS_PARENT "Software\KelmoorPlugins"
!define DEFAULT_FOLDER "$PROGRAMFILES\Finale\Plug-ins"

!define EXIT_IN_USE 3
!define EXIT_NO_RIGHTS 4
!define EXIT_DISK_FULL 5
!define EXIT_OTHER 6
!define EXIT_NOT_INSTALLED 7

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PUBLISHER} ${PRODUCT} ${VERSION}"
; No InstallDir: $INSTDIR is empty in .onInit unless /D= gave it, and
; .onInit proposes the folder.

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

Var DirText        ; the folder page's text
Var Installed      ; the plug-in folder the machine's entry names, or ""
Var OldCreated     ; the folders the installed copy's setup made, deepest first, "|" between
; A copy an earlier setup installed for one account alone, with an entry in
; that account's list of installed programs: its plug-in folder (where its
; uninstaller lies too), or ""; whether that setup made the folder, and the list.
Var UserCopy
Var UserCreated
Var UserList
Var Created        ; the folders this run made, deepest first
Var Who            ; "Setup" or "The uninstaller", for the messages
Var WhoLower       ; "the setup" or "the uninstaller"
Var Again          ; "run the setup again" or "run the uninstaller again"
; A failure: the Windows error, the file or folder, and what it was doing.
Var FailError
Var FailPath
Var FailStep       ; "folder": making or writing into a folder; "file": replacing or deleting a file;
                   ; "read-only": deleting a file marked so; "registry": the list of installed programs
Var FailFile       ; the file that goes into the folder or out of it
; One file slot at a time, as the functions below work on it ($C*), and
; the seven slots it is loaded from and saved to. A slot puts a file from
; the temporary folder in its place (kind "place") or takes one away
; (kind "remove"). Its state: 0 nothing done; 1 the new file written as
; ~NAME.new; 2 the old one moved aside as ~NAME.old; 3 the new one in
; place; 4 the old one deleted, its copy kept as BACKUP.
Var CKind
Var CDir
Var CName
Var CSource
Var CState
Var CHad           ; 1 when there was a file of that name before
!macro SLOT_VARS N
    Var Kind${N}
    Var Dir${N}
    Var Name${N}
    Var Source${N}
    Var State${N}
    Var Had${N}
!macroend
!insertmacro SLOT_VARS 1
!insertmacro SLOT_VARS 2
!insertmacro SLOT_VARS 3
!insertmacro SLOT_VARS 4
!insertmacro SLOT_VARS 5
!insertmacro SLOT_VARS 6
!insertmacro SLOT_VARS 7
Var List
Var Item
Var Position
Var Char
Var Keep
Var Number         ; the slot loaded, 1 to 7

!define MUI_ABORTWARNING
!define MUI_DIRECTORYPAGE_TEXT_TOP "$DirText"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Finale's plug-in folder"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckPluginFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} ${VERSION} is installed in $INSTDIR.$\r$\n$\r$\nRestart Finale: the command is in its plug-in menu. The Start menu's $\"Stavenor Guide$\" shows what each choice of its dialog does."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; ------------------------------------------------------------------ slots
!macro SLOT_SET N KIND DIR NAME SOURCE
    StrCpy $Kind${N} "${KIND}"
    StrCpy $Dir${N} "${DIR}"
    StrCpy $Name${N} "${NAME}"
    StrCpy $Source${N} "${SOURCE}"
    StrCpy $State${N} 0
    StrCpy $Had${N} 0
!macroend
!macro SLOT_LOAD N
    StrCpy $Number ${N}
    StrCpy $CKind $Kind${N}
    StrCpy $CDir $Dir${N}
    StrCpy $CName $Name${N}
    StrCpy $CSource $Source${N}
    StrCpy $CState $State${N}
    StrCpy $CHad $Had${N}
!macroend
!macro SLOT_SAVE N
    StrCpy $State${N} $CState
    StrCpy $Had${N} $CHad
!macroend
; Runs a function over one slot, when this run set it (its kind is empty until then).
!macro SLOT_CALL N FUNCTION
    ${If} $Kind${N} != ""
        !insertmacro SLOT_LOAD ${N}
        Call ${FUNCTION}
        !insertmacro SLOT_SAVE ${N}
    ${EndIf}
!macroend
; Runs a function over every slot, first first or last first (rollback).
!macro SLOTS_CALL FUNCTION
    !insertmacro SLOT_CALL 1 ${FUNCTION}
    !insertmacro SLOT_CALL 2 ${FUNCTION}
    !insertmacro SLOT_CALL 3 ${FUNCTION}
    !insertmacro SLOT_CALL 4 ${FUNCTION}
    !insertmacro SLOT_CALL 5 ${FUNCTION}
    !insertmacro SLOT_CALL 6 ${FUNCTION}
    !insertmacro SLOT_CALL 7 ${FUNCTION}
!macroend
!macro SLOTS_CALL_BACKWARDS FUNCTION
    !insertmacro SLOT_CALL 7 ${FUNCTION}
    !insertmacro SLOT_CALL 6 ${FUNCTION}
    !insertmacro SLOT_CALL 5 ${FUNCTION}
    !insertmacro SLOT_CALL 4 ${FUNCTION}
    !insertmacro SLOT_CALL 3 ${FUNCTION}
    !insertmacro SLOT_CALL 2 ${FUNCTION}
    !insertmacro SLOT_CALL 1 ${FUNCTION}
!macroend

; ------------------------------------------------------------------ the Win32 calls
; $0 the result (nonzero: done), $1 the Windows error when not.
!macro MOVE FROM TO
    StrCpy $R1 "${FROM}"
    StrCpy $R2 "${TO}"
    ; MOVEFILE_REPLACE_EXISTING: a ~NAME.old or ~NAME.new left by a run that was killed goes.
    System::Call 'kernel32::MoveFileExW(w R1, w R2, i 1) i .r0 ?e'
    Pop $1
!macroend
!macro COPY FROM TO
    StrCpy $R1 "${FROM}"
    StrCpy $R2 "${TO}"
    System::Call 'kernel32::CopyFileW(w R1, w R2, i 0) i .r0 ?e'
    Pop $1
!macroend
; Deleted and gone: Wine reports success for a file it could not unlink.
!macro DELETE FILE
    StrCpy $R1 "${FILE}"
    System::Call 'kernel32::DeleteFileW(w R1) i .r0 ?e'
    Pop $1
    ${If} $0 <> 0
        System::Call 'kernel32::GetFileAttributesW(w R1) i .r2'
        ${If} $2 <> -1
            StrCpy $0 0
            StrCpy $1 5
        ${EndIf}
    ${EndIf}
!macroend
; $0: -1 when nothing of that name exists, else its attributes.
!macro ATTRIBUTES PATH
    StrCpy $R1 "${PATH}"
    System::Call 'kernel32::GetFileAttributesW(w R1) i .r0'
!macroend

; ------------------------------------------------------------------ shared by both programs
!macro SHARED UN

; The message for a failure ($FailError on $FailPath in $FailStep), shown
; (in a silent run only logged), then everything undone, and the end with
; the exit code of its kind.
Function ${UN}Fail
    ; The system's own words for the error, without their line end.
    System::Call 'kernel32::FormatMessageW(i 0x1200, p 0, i $FailError, i 0, w .r2, i ${NSIS_MAX_STRLEN}, p 0) i .r3'
    ${If} $3 = 0
        StrCpy $2 "error $FailError"
    ${EndIf}
    ${Do}
        StrCpy $3 $2 1 -1
        ${If} $3 == "$\n"
        ${OrIf} $3 == "$\r"
        ${OrIf} $3 == " "
        ${OrIf} $3 == "."
            StrCpy $2 $2 -1
        ${Else}
            ${ExitDo}
        ${EndIf}
    ${Loop}
    ; The kind of failure. Access denied on a file whose folder may be
    ; written (the rights were tried first) is a file in use: Windows
    ; refuses to delete a loaded DLL so.
    StrCpy $R7 "other"
    ${If} $FailError = 112
    ${OrIf} $FailError = 39
        StrCpy $R7 "full"
    ${ElseIf} $FailError = 32
    ${OrIf} $FailError = 33
        StrCpy $R7 "in use"
    ${ElseIf} $FailError = 5
        StrCpy $R7 "rights"
        ${If} $FailStep == "file"
            StrCpy $R7 "in use"
        ${EndIf}
    ${EndIf}
    ${If} $FailStep == "registry"
    ${OrIf} $FailStep == "read-only"
        StrCpy $R7 $FailStep
    ${EndIf}
    ${If} $R7 == "registry"
        StrCpy $R9 "$Who may not change the list of installed programs ($FailPath): this account has no rights to.$\r$\n$\r$\nRun it as an administrator (right-click it and choose $\"Run as administrator$\"), or ask whoever looks after this computer to run it.$\r$\n$\r$\nNothing was changed."
        StrCpy $R8 ${EXIT_NO_RIGHTS}
    ${ElseIf} $R7 == "full"
        StrCpy $R9 "There is not enough room on the disk for $FailFile in $FailPath.$\r$\n$\r$\nMake room on that disk (empty the Recycle Bin, or delete files you no longer need) and $Again.$\r$\n$\r$\nNothing was changed."
        StrCpy $R8 ${EXIT_DISK_FULL}
    ${ElseIf} $R7 == "in use"
        StrCpy $R9 "$FailPath is in use by another program, so $WhoLower cannot change it. That program may be Finale, if it is running, or one that reads files in the background, such as a virus scanner or a backup program: Windows does not say which.$\r$\n$\r$\nQuit Finale, wait a minute and $Again.$\r$\n$\r$\nNothing was changed."
        StrCpy $R8 ${EXIT_IN_USE}
    ${ElseIf} $R7 == "read-only"
        StrCpy $R9 "$FailPath is marked read-only, so $WhoLower cannot change it.$\r$\n$\r$\nClear its Read-only box (right-click the file in File Explorer and choose Properties) and $Again.$\r$\n$\r$\nNothing was changed."
        StrCpy $R8 ${EXIT_OTHER}
    ${ElseIf} $R7 == "rights"
        StrCpy $R9 "$Who may not change the folder $FailPath ($FailFile): this account has no rights to write there.$\r$\n$\r$\nRun it as an administrator (right-click it and choose $\"Run as administrator$\"), or ask whoever looks after this computer to run it.$\r$\n$\r$\nNothing was changed."
        StrCpy $R8 ${EXIT_NO_RIGHTS}
    ${Else}
        StrCpy $R9 "$Who could not change $FailPath ($FailFile): $2 (Windows error $FailError).$\r$\n$\r$\nNothing was changed."
        StrCpy $R8 ${EXIT_OTHER}
    ${EndIf}
    DetailPrint "$R9"
    Push $R9
    Push $R8
    Call ${UN}Rollback
    Pop $R8
    Pop $R9
    MessageBox MB_OK|MB_ICONSTOP "$R9" /SD IDOK
    SetErrorLevel $R8
    Quit
FunctionEnd

; Whether this account may write into folder $R5, or, when it does not
; exist yet, into its nearest folder that does: a file made there and
; deleted when closed. A refusal ends the run.
Function ${UN}ProbeFolder
    StrCpy $R6 $R5
    ${Do}
        !insertmacro ATTRIBUTES $R6
        ${If} $0 <> -1
            ${ExitDo}
        ${EndIf}
        Push $R6
        Call ${UN}Parent
        Pop $R7
        ${If} $R7 == $R6
            ${ExitDo}
        ${EndIf}
        StrCpy $R6 $R7
    ${Loop}
    StrCpy $R1 "$R6\~stavenor-setup.probe"
    ; GENERIC_WRITE, no sharing, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE | hidden
    System::Call 'kernel32::CreateFileW(w R1, i 0x40000000, i 0, p 0, i 2, i 0x04000002, p 0) p .r0 ?e'
    Pop $1
    ${If} $0 = -1
        StrCpy $FailError $1
        StrCpy $FailPath $R6
        StrCpy $FailStep "folder"
        Call ${UN}Fail
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
FunctionEnd

; The folder above the one on the stack (a drive's root is its own).
Function ${UN}Parent
    Exch $R0
    Push $R1
    Push $R2
    StrLen $R1 $R0
    ${Do}
        IntOp $R1 $R1 - 1
        ${If} $R1 < 1
            ${ExitDo}
        ${EndIf}
        StrCpy $R2 $R0 1 $R1
        ${If} $R2 == "\"
            ${ExitDo}
        ${EndIf}
    ${Loop}
    ${If} $R1 >= 1
        StrCpy $R2 $R0 $R1
        ; "C:" is the root "C:\".
        StrLen $R1 $R2
        ${If} $R1 = 2
            StrCpy $R2 "$R2\"
        ${EndIf}
        ${If} $R2 != $R0
            StrCpy $R0 $R2
        ${EndIf}
    ${EndIf}
    Pop $R2
    Pop $R1
    Exch $R0
FunctionEnd

; The slot's old file moved aside to ~NAME.old (state 2); a failure ends the run.
Function ${UN}SlotMoveAside
    !insertmacro ATTRIBUTES "$CDir\$CName"
    ${If} $0 = -1
        Return
    ${EndIf}
    StrCpy $CHad 1
    !insertmacro MOVE "$CDir\$CName" "$CDir\~$CName.old"
    ${If} $0 = 0
        StrCpy $FailError $1
        StrCpy $FailPath "$CDir\$CName"
        StrCpy $FailFile $CName
        StrCpy $FailStep "file"
        Call ${UN}Fail
    ${EndIf}
    StrCpy $CState 2
FunctionEnd

; The slot's old file, moved aside, deleted (state 4), a copy kept in the
; temporary folder to undo it; a loaded DLL cannot be deleted, so this is
; where a plug-in in use stops the run.
Function ${UN}SlotDeleteOld
    ${If} $CHad <> 1
        Return
    ${EndIf}
    !insertmacro COPY "$CDir\~$CName.old" "$PLUGINSDIR\backup$Number"
    ${If} $0 = 0
        StrCpy $FailError $1
        StrCpy $FailPath $PLUGINSDIR
        StrCpy $FailFile "a copy of $CName"
        StrCpy $FailStep "folder"
        Call ${UN}Fail
    ${EndIf}
    !insertmacro DELETE "$CDir\~$CName.old"
    ${If} $0 = 0
        StrCpy $FailError $1
        StrCpy $FailPath "$CDir\$CName"
        StrCpy $FailFile $CName
        StrCpy $FailStep "file"
        ; FILE_ATTRIBUTE_READONLY: Windows refuses its deletion to everyone.
        !insertmacro ATTRIBUTES "$CDir\~$CName.old"
        ${If} $0 <> -1
            IntOp $0 $0 & 1
            ${If} $0 = 1
                StrCpy $FailStep "read-only"
            ${EndIf}
        ${EndIf}
        Call ${UN}Fail
    ${EndIf}
    StrCpy $CState 4
FunctionEnd

; Undoes what was done to the slot, as far as it got.
Function ${UN}SlotUndo
    ${If} $CState >= 4
        ${If} $CKind == "place"
            Delete "$CDir\$CName"
        ${EndIf}
        !insertmacro COPY "$PLUGINSDIR\backup$Number" "$CDir\$CName"
    ${ElseIf} $CState = 3
        Delete "$CDir\$CName"
        ${If} $CHad = 1
            !insertmacro MOVE "$CDir\~$CName.old" "$CDir\$CName"
        ${EndIf}
    ${ElseIf} $CState = 2
        !insertmacro MOVE "$CDir\~$CName.old" "$CDir\$CName"
    ${EndIf}
    ${If} $CKind == "place"
        Delete "$CDir\~$CName.new"
    ${EndIf}
    StrCpy $CState 0
FunctionEnd

; Every slot undone, last first, and the folders this run made removed
; when they are empty.
Function ${UN}Rollback
    !insertmacro SLOTS_CALL_BACKWARDS ${UN}SlotUndo
    StrCpy $R4 $Created
    Call ${UN}RemoveFolders
    StrCpy $Created ""
FunctionEnd

; Removes each folder of the list $R4 ("|" between, deepest first) that is
; empty; $R4 ends holding those that are still there.
Function ${UN}RemoveFolders
    StrCpy $R3 ""
    ${DoWhile} $R4 != ""
        StrCpy $List $R4
        Call ${UN}FirstItem
        StrCpy $R5 $Item
        StrCpy $R4 $List
        RMDir $R5
        !insertmacro ATTRIBUTES $R5
        ${If} $0 <> -1
            ${If} $R3 == ""
                StrCpy $R3 $R5
            ${Else}
                StrCpy $R3 "$R3|$R5"
            ${EndIf}
        ${EndIf}
    ${Loop}
    StrCpy $R4 $R3
FunctionEnd

; The first item of the list $List ("a|b|c") into $Item, the rest left in $List.
Function ${UN}FirstItem
    StrCpy $Position 0
    ${Do}
        StrCpy $Char $List 1 $Position
        ${If} $Char == ""
        ${OrIf} $Char == "|"
            ${ExitDo}
        ${EndIf}
        IntOp $Position $Position + 1
    ${Loop}
    StrCpy $Item $List $Position
    IntOp $Position $Position + 1
    StrCpy $List $List "" $Position
FunctionEnd

!macroend
!insertmacro SHARED ""
!insertmacro SHARED "un."

; ------------------------------------------------------------------ the setup
; Whether folder $R0 holds Tamber2000.fxt in a Plug-ins folder one or two
; levels below it (Finale's own folder, or its maker's): $R0 becomes the
; plug-in folder found, or "".
Function FindPluginFolderUnder
    StrCpy $R4 ""
    FindFirst $R1 $R2 "$R0\*"
    ${DoWhile} $R2 != ""
        ${If} $R2 != "."
        ${AndIf} $R2 != ".."
            ${If} ${FileExists} "$R0\$R2\Plug-ins\${HELPER}"
                StrCpy $R4 "$R0\$R2\Plug-ins"
                ${ExitDo}
            ${EndIf}
            FindFirst $R3 $R5 "$R0\$R2\*"
            ${DoWhile} $R5 != ""
                ${If} $R5 != "."
                ${AndIf} $R5 != ".."
                ${AndIf} ${FileExists} "$R0\$R2\$R5\Plug-ins\${HELPER}"
                    StrCpy $R4 "$R0\$R2\$R5\Plug-ins"
                    ${ExitDo}
                ${EndIf}
                FindNext $R3 $R5
            ${Loop}
            FindClose $R3
            ${If} $R4 != ""
                ${ExitDo}
            ${EndIf}
        ${EndIf}
        FindNext $R1 $R2
    ${Loop}
    FindClose $R1
    StrCpy $R0 $R4
FunctionEnd

Function .onInit
    SetRegView 32
    SetShellVarContext all
    StrCpy $Who "Setup"
    StrCpy $WhoLower "the setup"
    StrCpy $Again "run the setup again"
    StrCpy $Created ""
    ReadRegStr $Installed HKLM "${ENTRY_KEY}" "PluginFolder"
    ReadRegStr $OldCreated HKLM "${ENTRY_KEY}" "CreatedFolders"
    ReadRegStr $UserCopy HKCU "${ENTRY_KEY}" "InstallLocation"
    ReadRegStr $0 HKCU "${ENTRY_KEY}" "UninstallString"
    ${If} $0 != '"$UserCopy\${UNINSTALLER}"'
        StrCpy $UserCopy ""
    ${EndIf}
    ReadRegDWORD $UserCreated HKCU "${ENTRY_KEY}" "CreatedFolder"
    ReadRegDWORD $UserList HKCU "${ENTRY_KEY}" "CreatedList"
    ; The folder: from /D=, else the installed copy's (the machine's, else this account's), else a Finale plug-in
    ; folder that holds the helper (32-bit Program Files first: the 32-bit
    ; Finale this plug-in is for lives there on 64-bit Windows), else the usual place.
    ${If} $INSTDIR != ""
        StrCpy $DirText "Choose Finale's plug-in folder: the folder that holds Finale's own .fxt plug-ins and the helper plug-in ${HELPER}."
    ${ElseIf} $Installed != ""
        StrCpy $INSTDIR $Installed
        StrCpy $DirText "${PRODUCT} is installed in this plug-in folder. Setup replaces it there; if you choose another folder, Setup removes it from this one."
    ${ElseIf} $UserCopy != ""
        StrCpy $INSTDIR $UserCopy
        StrCpy $DirText "An earlier ${PRODUCT} is installed in this plug-in folder for your account alone. Setup replaces it there with one for every user of this computer; if you choose another folder, Setup removes it from this one."
    ${Else}
        StrCpy $R0 $PROGRAMFILES32
        Call FindPluginFolderUnder
        ${If} $R0 == ""
        ${AndIf} $PROGRAMFILES64 != $PROGRAMFILES32
            StrCpy $R0 $PROGRAMFILES64
            Call FindPluginFolderUnder
        ${EndIf}
        ${If} $R0 != ""
            StrCpy $INSTDIR $R0
            StrCpy $DirText "Setup found Finale's plug-in folder, with the helper plug-in ${HELPER} in it. Choose another folder if this is not the Finale you use."
        ${Else}
            StrCpy $INSTDIR "${DEFAULT_FOLDER}"
            StrCpy $DirText "Setup found no plug-in folder holding the helper plug-in ${HELPER} under Program Files. Choose Finale's plug-in folder: the folder Plug-ins in the folder where Finale is installed."
        ${EndIf}
    ${EndIf}
    StrCpy $DirText "$DirText$\r$\n$\r$\nSetup copies ${PLUGIN} into it; Finale shows the command $\"Kelmoor Stavenor [v ${VERSION}]...$\" in its plug-in menu at its next start."
FunctionEnd

; A folder that does not look like Finale's plug-in folder: the user is
; warned, and Enter (No) keeps the page open to choose another.
Function CheckPluginFolder
    !insertmacro ATTRIBUTES $INSTDIR
    ${If} $0 = -1
        MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$INSTDIR does not exist. Finale's plug-in folder is the folder Plug-ins in the folder where Finale is installed.$\r$\n$\r$\nMake this folder and install ${PLUGIN} there anyway?" IDYES +2
        Abort
    ${ElseIfNot} ${FileExists} "$INSTDIR\*.fxt"
        MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$INSTDIR holds no .fxt file, so it does not look like Finale's plug-in folder.$\r$\n$\r$\nInstall ${PLUGIN} there anyway?" IDYES +2
        Abort
    ${ElseIfNot} ${FileExists} "$INSTDIR\${HELPER}"
        MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$INSTDIR holds no ${HELPER}. The plug-in needs this helper plug-in beside it, in the same folder; without it the command shows $\"The Tamber Plug-in (${HELPER}) could not be found.$\"$\r$\n$\r$\nInstall ${PLUGIN} there anyway?" IDYES +2
        Abort
    ${EndIf}
FunctionEnd

; Makes folder $R5 and the folders above it that are missing, top first,
; each added to $Created; a failure ends the run.
Function MakeFolders
    StrCpy $R6 $R5
    StrCpy $R3 ""
    ${Do}
        !insertmacro ATTRIBUTES $R6
        ${If} $0 <> -1
            ${ExitDo}
        ${EndIf}
        ${If} $R3 == ""
            StrCpy $R3 $R6
        ${Else}
            StrCpy $R3 "$R6|$R3"
        ${EndIf}
        Push $R6
        Call Parent
        Pop $R7
        ${If} $R7 == $R6
            ${ExitDo}
        ${EndIf}
        StrCpy $R6 $R7
    ${Loop}
    ${DoWhile} $R3 != ""
        StrCpy $List $R3
        Call FirstItem
        StrCpy $R6 $Item
        StrCpy $R3 $List
        StrCpy $R1 $R6
        System::Call 'kernel32::CreateDirectoryW(w R1, p 0) i .r0 ?e'
        Pop $1
        ${If} $0 = 0
            StrCpy $FailError $1
            StrCpy $FailPath $R6
            StrCpy $FailStep "folder"
            Call Fail
        ${EndIf}
        ${If} $Created == ""
            StrCpy $Created $R6
        ${Else}
            StrCpy $Created "$R6|$Created"
        ${EndIf}
    ${Loop}
FunctionEnd

; The slot's new file written beside the old one as ~NAME.new (state 1).
Function SlotStage
    ${If} $CKind != "place"
        Return
    ${EndIf}
    StrCpy $CState 1
    !insertmacro COPY $CSource "$CDir\~$CName.new"
    ${If} $0 = 0
        StrCpy $FailError $1
        StrCpy $FailPath $CDir
        StrCpy $FailFile $CName
        StrCpy $FailStep "folder"
        Call Fail
    ${EndIf}
FunctionEnd

; The old file moved aside, the new one put in its place (state 3).
Function SlotSwap
    Call SlotMoveAside
    ${If} $CKind != "place"
        Return
    ${EndIf}
    !insertmacro MOVE "$CDir\~$CName.new" "$CDir\$CName"
    ${If} $0 = 0
        StrCpy $FailError $1
        StrCpy $FailPath "$CDir\$CName"
        StrCpy $FailFile $CName
        StrCpy $FailStep "file"
        Call Fail
    ${EndIf}
    StrCpy $CState 3
FunctionEnd

; Whether $R0 is folder $R1 or a folder above it: $R0 becomes 1 or 0.
Function IsAtOrAbove
    StrLen $R2 $R0
    StrCpy $R3 $R1 $R2
    StrCpy $R4 $R1 1 $R2
    StrCpy $R2 0
    ${If} $R3 == $R0
        ${If} $R4 == ""
        ${OrIf} $R4 == "\"
            StrCpy $R2 1
        ${EndIf}
    ${EndIf}
    StrCpy $R0 $R2
FunctionEnd

Section "Install"
    SetOutPath $TEMP
    InitPluginsDir
    ; What goes in, first into the temporary folder.
    ClearErrors
    File "/oname=$PLUGINSDIR\${PLUGIN}" "${DLL}"
    File "/oname=$PLUGINSDIR\${GUIDE_FILE}" "${GUIDE}"
    WriteUninstaller "$PLUGINSDIR\${UNINSTALLER}"
    CreateShortCut "$PLUGINSDIR\${SHORTCUT_FILE}" "${OWN_FOLDER}\${GUIDE_FILE}"
    ${If} ${Errors}
        StrCpy $FailError 0
        System::Call 'kernel32::GetLastError() i .r0'
        StrCpy $FailError $0
        StrCpy $FailPath $PLUGINSDIR
        StrCpy $FailFile "the files to install"
        StrCpy $FailStep "folder"
        Call Fail
    ${EndIf}

    !insertmacro SLOT_SET 1 place $INSTDIR "${PLUGIN}" "$PLUGINSDIR\${PLUGIN}"
    !insertmacro SLOT_SET 2 place "${OWN_FOLDER}" "${GUIDE_FILE}" "$PLUGINSDIR\${GUIDE_FILE}"
    !insertmacro SLOT_SET 3 place "${OWN_FOLDER}" "${UNINSTALLER}" "$PLUGINSDIR\${UNINSTALLER}"
    !insertmacro SLOT_SET 4 place $SMPROGRAMS "${SHORTCUT_FILE}" "$PLUGINSDIR\${SHORTCUT_FILE}"
    ; One copy a machine: the one installed in another folder goes.
    StrCpy $R9 0
    ${If} $Installed != ""
    ${AndIf} $Installed != $INSTDIR
        !insertmacro SLOT_SET 5 remove $Installed "${PLUGIN}" ""
        StrCpy $R9 1
    ${EndIf}
    ; So does the copy an earlier setup installed for this account alone:
    ; its uninstaller, in its plug-in folder, and its plug-in there unless
    ; that folder is this one (replaced above) or the machine copy's.
    ${If} $UserCopy != ""
        !insertmacro SLOT_SET 6 remove $UserCopy "${UNINSTALLER}" ""
        ${If} $UserCopy != $INSTDIR
        ${AndIf} $UserCopy != $Installed
            !insertmacro SLOT_SET 7 remove $UserCopy "${PLUGIN}" ""
        ${EndIf}
    ${ElseIf} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    ${AndIf} $INSTDIR != "${OWN_FOLDER}"
        ; That setup's uninstaller in this folder, its entry in the list of
        ; another account (the one that installed it, when an administrator
        ; runs this setup for it): it goes, so that the entry cannot take
        ; the new plug-in away. This setup never puts one here.
        !insertmacro SLOT_SET 6 remove $INSTDIR "${UNINSTALLER}" ""
    ${EndIf}

    ; Nothing is changed before every folder is known to be writable.
    StrCpy $R5 $INSTDIR
    StrCpy $FailFile "${PLUGIN}"
    Call ProbeFolder
    StrCpy $R5 "${OWN_FOLDER}"
    StrCpy $FailFile "${UNINSTALLER}, ${GUIDE_FILE}"
    Call ProbeFolder
    StrCpy $R5 $SMPROGRAMS
    StrCpy $FailFile "${SHORTCUT_FILE}"
    Call ProbeFolder
    ${If} $R9 = 1
        ${If} ${FileExists} "$Installed\${PLUGIN}"
            StrCpy $R5 $Installed
            StrCpy $FailFile "${PLUGIN} installed before"
            Call ProbeFolder
        ${EndIf}
    ${EndIf}
    ${If} $UserCopy != ""
        !insertmacro ATTRIBUTES $UserCopy
        ${If} $0 <> -1
            StrCpy $R5 $UserCopy
            StrCpy $FailFile "${PLUGIN} installed before for this account"
            Call ProbeFolder
        ${EndIf}
    ${EndIf}

    ; The new files beside the old ones, the old ones aside, the new ones in place.
    DetailPrint "Installing ${PLUGIN} into $INSTDIR"
    StrCpy $R5 $INSTDIR
    StrCpy $FailFile "${PLUGIN}"
    Call MakeFolders
    StrCpy $R5 "${OWN_FOLDER}"
    StrCpy $FailFile "${UNINSTALLER}, ${GUIDE_FILE}"
    Call MakeFolders
    StrCpy $R5 $SMPROGRAMS
    StrCpy $FailFile "${SHORTCUT_FILE}"
    Call MakeFolders
    !insertmacro SLOTS_CALL SlotStage
    !insertmacro SLOTS_CALL SlotSwap
    ; The old files deleted, the plug-ins first (the other folders' copies,
    ; then this folder's), the ones a running Finale may have loaded.
    !insertmacro SLOT_CALL 5 SlotDeleteOld
    !insertmacro SLOT_CALL 7 SlotDeleteOld
    !insertmacro SLOT_CALL 1 SlotDeleteOld
    !insertmacro SLOT_CALL 2 SlotDeleteOld
    !insertmacro SLOT_CALL 3 SlotDeleteOld
    !insertmacro SLOT_CALL 4 SlotDeleteOld
    !insertmacro SLOT_CALL 6 SlotDeleteOld

    ; The entry, when everything is in place.
    StrCpy $R5 $Created
    ${If} $R9 = 1
        DetailPrint "Removed ${PLUGIN} from $Installed"
        ; The folders the old copy's setup made that this copy does not
        ; need go when they are empty.
        StrCpy $R8 $OldCreated
        StrCpy $R7 ""
        ${DoWhile} $R8 != ""
            StrCpy $List $R8
            Call FirstItem
            StrCpy $R6 $Item
            StrCpy $R8 $List
            StrCpy $R0 $R6
            StrCpy $R1 $INSTDIR
            Call IsAtOrAbove
            StrCpy $Keep $R0
            StrCpy $R0 $R6
            StrCpy $R1 "${OWN_FOLDER}"
            Call IsAtOrAbove
            ${If} $R0 = 1
            ${OrIf} $Keep = 1
                StrCpy $R7 "$R7|$R6"
            ${Else}
                RMDir $R6
                !insertmacro ATTRIBUTES $R6
                ${If} $0 <> -1
                    StrCpy $R7 "$R7|$R6"
                ${EndIf}
            ${EndIf}
        ${Loop}
        StrCpy $OldCreated $R7 "" 1
    ${EndIf}
    ${If} $OldCreated != ""
        ${If} $R5 == ""
            StrCpy $R5 $OldCreated
        ${Else}
            StrCpy $R5 "$R5|$OldCreated"
        ${EndIf}
    ${EndIf}
    ; The size of what was installed, in KiB, as the list of programs shows it.
    FileOpen $0 "$INSTDIR\${PLUGIN}" r
    FileSeek $0 0 END $1
    FileClose $0
    FileOpen $0 "${OWN_FOLDER}\${UNINSTALLER}" r
    FileSeek $0 0 END $2
    FileClose $0
    FileOpen $0 "${OWN_FOLDER}\${GUIDE_FILE}" r
    FileSeek $0 0 END $3
    FileClose $0
    IntOp $1 $1 + $2
    IntOp $1 $1 + $3
    IntOp $1 $1 + 1023
    IntOp $1 $1 / 1024
    ClearErrors
    WriteRegStr HKLM "${ENTRY_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr HKLM "${ENTRY_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${ENTRY_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegDWORD HKLM "${ENTRY_KEY}" "EstimatedSize" $1
    WriteRegStr HKLM "${ENTRY_KEY}" "InstallLocation" "${OWN_FOLDER}"
    WriteRegStr HKLM "${ENTRY_KEY}" "PluginFolder" "$INSTDIR"
    WriteRegStr HKLM "${ENTRY_KEY}" "CreatedFolders" "$R5"
    WriteRegStr HKLM "${ENTRY_KEY}" "UninstallString" '"${OWN_FOLDER}\${UNINSTALLER}"'
    WriteRegStr HKLM "${ENTRY_KEY}" "QuietUninstallString" '"${OWN_FOLDER}\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${ENTRY_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${ENTRY_KEY}" "NoRepair" 1
    ${If} ${Errors}
        StrCpy $FailPath "HKEY_LOCAL_MACHINE\${ENTRY_KEY}"
        Call EntryFailed
    ${EndIf}
    DetailPrint "Added $\"${PRODUCT} ${VERSION}$\" to the list of installed programs"
    ; The earlier copy's entry in this account's list goes last, with the
    ; list when its setup made it and it is empty now, and its folder when
    ; its setup made it and it is empty now.
    ${If} $UserCopy != ""
        ClearErrors
        DeleteRegKey HKCU "${ENTRY_KEY}"
        ${If} ${Errors}
            StrCpy $FailPath "HKEY_CURRENT_USER\${ENTRY_KEY}"
            Call EntryFailed
        ${EndIf}
        ${If} $UserList = 1
            DeleteRegKey /ifempty HKCU "${UNINSTALL_LIST}"
        ${EndIf}
        ${If} $UserCreated = 1
        ${AndIf} $UserCopy != $INSTDIR
            RMDir $UserCopy
        ${EndIf}
        DetailPrint "Removed the copy installed before for this account alone from $UserCopy"
    ${EndIf}
SectionEnd

; The list of installed programs could not be changed ($FailPath): the
; machine's entry is put back as it was (none when there was none), the
; files from their copies, and the run ends.
Function EntryFailed
    ${If} $Installed == ""
        DeleteRegKey HKLM "${ENTRY_KEY}"
    ${Else}
        WriteRegStr HKLM "${ENTRY_KEY}" "PluginFolder" "$Installed"
    ${EndIf}
    StrCpy $FailError 5
    StrCpy $FailStep "registry"
    Call Fail
FunctionEnd

; ------------------------------------------------------------------ the uninstaller
Function un.onInit
    SetRegView 32
    SetShellVarContext all
    StrCpy $Who "The uninstaller"
    StrCpy $WhoLower "the uninstaller"
    StrCpy $Again "run the uninstaller again"
    StrCpy $Created ""
FunctionEnd

Section "Uninstall"
    SetOutPath $TEMP
    InitPluginsDir
    ; Only the installed copy's uninstaller acts.
    ReadRegStr $0 HKLM "${ENTRY_KEY}" "UninstallString"
    ReadRegStr $Installed HKLM "${ENTRY_KEY}" "PluginFolder"
    ${If} $0 != '"$INSTDIR\${UNINSTALLER}"'
    ${OrIf} $Installed == ""
        ${If} $0 == ""
            StrCpy $0 "has no entry for ${PRODUCT}"
        ${Else}
            StrCpy $0 "names $0"
        ${EndIf}
        MessageBox MB_OK|MB_ICONSTOP "This uninstaller, in $INSTDIR, is not the one of the installed ${PRODUCT}: the list of installed programs $0.$\r$\n$\r$\nRemove ${PRODUCT} from the list of installed programs (Settings, Apps).$\r$\n$\r$\nNothing was removed." /SD IDOK
        SetErrorLevel ${EXIT_NOT_INSTALLED}
        Quit
    ${EndIf}
    ReadRegStr $OldCreated HKLM "${ENTRY_KEY}" "CreatedFolders"

    !insertmacro SLOT_SET 1 remove $Installed "${PLUGIN}" ""
    !insertmacro SLOT_SET 2 remove $INSTDIR "${GUIDE_FILE}" ""
    !insertmacro SLOT_SET 3 remove $SMPROGRAMS "${SHORTCUT_FILE}" ""
    ; Run in place (_?=), the uninstaller cannot delete itself: NSIS leaves it.
    StrCpy $R0 "$EXEDIR\$EXEFILE"
    ${If} $R0 != "$INSTDIR\${UNINSTALLER}"
        !insertmacro SLOT_SET 4 remove $INSTDIR "${UNINSTALLER}" ""
    ${EndIf}

    ${If} ${FileExists} "$Installed\${PLUGIN}"
        StrCpy $R5 $Installed
        StrCpy $FailFile "${PLUGIN}"
        Call un.ProbeFolder
    ${EndIf}
    StrCpy $R5 $INSTDIR
    StrCpy $FailFile "${UNINSTALLER}, ${GUIDE_FILE}"
    Call un.ProbeFolder
    StrCpy $R5 $SMPROGRAMS
    StrCpy $FailFile "${SHORTCUT_FILE}"
    Call un.ProbeFolder

    !insertmacro SLOTS_CALL un.SlotMoveAside
    !insertmacro SLOTS_CALL un.SlotDeleteOld
    ClearErrors
    DeleteRegKey HKLM "${ENTRY_KEY}"
    ${If} ${Errors}
        StrCpy $FailError 5
        StrCpy $FailPath "HKEY_LOCAL_MACHINE\${ENTRY_KEY}"
        StrCpy $FailStep "registry"
        Call un.Fail
    ${EndIf}
    ; The folders the setup made go when they are empty.
    StrCpy $R4 $OldCreated
    Call un.RemoveFolders

    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Remove your settings of the plug-in too (the dialog's last choices and whether the final-layout warning shows, in HKEY_CURRENT_USER\${SETTINGS_KEY})? Other users' settings stay." /SD IDNO IDNO keep
        DeleteRegKey HKCU "${SETTINGS_KEY}"
        DeleteRegKey /ifempty HKCU "${SETTINGS_PARENT}"
    keep:
SectionEnd
