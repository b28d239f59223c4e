// The entry points the host calls and the order of work in one run of the
// command, as far as the options dialog lets a run go for now.
#include "shell/command_flow.h"

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/divider_records.h"
#include "helperlib/helper_binding.h"
#include "platform/host_services.h"
#include "publisher/publisher_state.h"
#include "settings/divider_choices.h"
#include "settings/divider_settings.h"
#include "shell/entry_points.h"
#include "shell/module_state.h"
#include "sim_fixture.h"

namespace {

// Init passes this text to the publisher, and Enumerate copies it into the first 64-byte field of
// the command record.
const char kExpectedMenuText[] = "Kelmoor &Stavenor [v 1.07]...";
// This is the settings record as the module holds it before any stored value is read. Init with no
// registry key leaves the record byte for byte like this.
const char kRecordAtLoad[] = "0100 0100 0000 0000 0e00 0000 0000 01000000 0000 00000000 00000000 0100";
// Pages 3 to 7, H 30, V -10, size 12, boundaries, selected pages, no auto
// V, odd pages; dialogAccepted 1, saveOnExit 1, pageCount 5.
const char kStoredRecord[] = "0300 0700 1e00 f6ff 0c00 0100 0100 00000000 0200 01000000 01000000 0500";
// This is kStoredRecord with saveOnExit cleared, which is how Init leaves the record it has just
// read. The stored copy is rewritten only once a placement starts.
const char kStoredRecordAfterInit[] =
    "0300 0700 1e00 f6ff 0c00 0100 0100 00000000 0200 01000000 00000000 0500";

// The test compares the whole text, so any change of wording in the refusal box makes it fail.
const char kExtractedPartText[] =
    "Your music is marked as an extracted part. The Stavenor plug-in only supports scores. "
    "Turn off special part extraction and try again.";
// This box is shown each time an invocation fails to bind the helper, not once per session.
const char kHelperNotFound[] =
    "The Tamber Plug-in (Tamber2000.fxt) could not be found.\n\n"
    "If you don't have this file, you should be able to\n"
    "download it from the same location as where you got\n"
    "this plug-in.";

// These are the resource ids of the two dialogs. DialogsShown reports them in the order the run
// opened them.
constexpr int32_t kOptionsDialog = 20128;
constexpr int32_t kConfirmDialog = 20129;

// Pads or cuts the text with zero bytes to exactly 64 and returns it as hex, the form of each
// string field in the command record. For example, "Stavenor" (8 bytes) gives 16 hex digits of
// text followed by 112 zero digits.
std::string PaddedHex(const std::string& text) {
    std::string field = text;
    field.resize(64, '\0');
    return Hex(field.data(), field.size());
}

// The command record's 196 bytes as Enumerate writes them.
std::string FilledCommandInfoHex() {
    // Three 64-byte strings make 192 bytes, and four zero bytes bring the total to 196. That is
    // 392 hex digits, the same length the unfilled case expects.
    return PaddedHex(kExpectedMenuText) + PaddedHex("Placing breaks between systems") +
           PaddedHex("Stavenor") + "00000000";
}

// Returns "(absent)" for a missing value, so that one EXPECT_EQ can check either absence or
// content.
std::string StoredHex(const char* name) {
    const sim::RegValue* value = StoredValue(name);
    return value == nullptr ? "(absent)" : Hex(value->data);
}

// Stores the flag as two little-endian bytes of REG_BINARY, which is the form Init reads back. For
// example, 1 is stored as 01 00, which StoredHex shows as "0100".
void StoreShowWarning(int16_t flag) {
    sim::PutRegistryValue(
        kKey, "ShowWarning", REG_BINARY,
        sim::Bytes{static_cast<uint8_t>(flag & 0xFF), static_cast<uint8_t>((flag >> 8) & 0xFF)});
}

// True only when both templates hold exactly these strings with %d still unfilled, including the
// final byte. Tests use it to tell whether an invocation got as far as preparing the templates.
bool TemplatesPrepared() {
    return std::string(plainDividerTemplate) == "^font(EngraverFontSet)^size(%d)^efx(plain)\xBB" &&
           std::string(numberedDividerTemplate) == "^font(EngraverFontSet,8194)^size(%d)^efx(plain)\xBB";
}

// Returns the index of the first exact match in the call log, so tests can compare the order of
// calls. A missing call records a failure and returns log.size(), so the test can go on.
size_t IndexInLog(const std::string& call) {
    const std::vector<std::string>& log = sim::W().callLog;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i] == call) return i;
    }
    ADD_FAILURE() << call << " not in the call log:" << Joined(log);
    return log.size();
}

}  // namespace

// The helpers call the three lifecycle entry points with the simulated world's windows. The tests
// then follow the host's order: Init, any number of Invoke calls, then Terminate.
class CommandFlowTest : public SimTest {
  protected:
    int32_t Init() { return FinaleExtensionInit(sim::W().hostWindow, 0); }
    int32_t Invoke() { return FinaleExtensionInvoke(sim::W().ownerWindow, 0, 0, 0); }
    int32_t Terminate() { return FinaleExtensionTerminate(0); }
};

TEST_F(CommandFlowTest, VersionAnswersTheInterfaceVersionWhateverItIsGiven) {
    // The arguments run from zero to both extremes of int32_t. None of them changes the answer.
    const int32_t values[] = {0, 1, -1, 2000, 0x05000005, INT_MIN, INT_MAX};
    for (int32_t value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(FinaleExtensionVersion(value), 0x05000005);
    }
}

TEST_F(CommandFlowTest, InitStartsThePublisherWithTheLastVersionValue) {
    EXPECT_EQ(DllMain(sim::ModuleInstance(), DLL_PROCESS_ATTACH, nullptr), TRUE);
    // Of the two version calls made before Init, only the later one, 5678, reaches the publisher.
    // The value is therefore taken when Init runs.
    FinaleExtensionVersion(1234);
    FinaleExtensionVersion(5678);
    EXPECT_EQ(Low16Bits(Init()), 1);

    EXPECT_EQ(publisherVersionValue, 5678);
    EXPECT_EQ(publisherModule, sim::ModuleInstance());
    EXPECT_EQ(publisherHostWindow, sim::W().hostWindow);
    ASSERT_NE(publisherMenuText, nullptr);
    EXPECT_EQ(std::string(publisherMenuText), kExpectedMenuText);
    ASSERT_NE(publisherProgramName, nullptr);
    EXPECT_EQ(std::string(publisherProgramName), "stavenor");

    // Only the value at initialisation reaches the publisher.
    FinaleExtensionVersion(9);
    EXPECT_EQ(publisherVersionValue, 5678);
}

TEST_F(CommandFlowTest, PublisherGetsZeroWithoutAVersionCall) {
    // Planting 0x7777 first shows that Init writes the field even with no version call, rather
    // than leaving a stale value.
    publisherVersionValue = 0x7777;
    EXPECT_EQ(Low16Bits(Init()), 1);
    EXPECT_EQ(publisherVersionValue, 0);
}

TEST_F(CommandFlowTest, DllMainKeepsTheInstanceOfEveryCall) {
    const DWORD reasons[] = {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH};
    // Handles start at 0x5000 and step by 0x1000, so each reason gets its own instance.
    // moduleInstance must follow every call, including the thread notifications.
    uintptr_t handle = 0x4000;
    for (DWORD reason : reasons) {
        SCOPED_TRACE(reason);
        const HINSTANCE instance = reinterpret_cast<HINSTANCE>(handle += 0x1000);
        EXPECT_EQ(DllMain(instance, reason, nullptr), TRUE);
        EXPECT_EQ(moduleInstance, instance);
    }
}

// A host may free the module without terminating it. Windows keeps a thread
// hook whose procedure lies in a library that is gone, so unloading by
// FreeLibrary (a null reserved value) takes the waiting hook away and closes
// a published block; at process end (a non-null one) nothing is undone.
TEST_F(CommandFlowTest, UnloadWithoutTerminationLeavesNoHookAndNoBlock) {
    struct Case {
        const char* name;
        int windowsBefore;  // document windows opened before the unload
        LPVOID reserved;
        size_t hooksAfter;
        std::vector<std::string> handlesAfter;
    };
    int processEnd = 0;
    // When windowsBefore is 0, the hook is still waiting for a document window. When it is 1, a
    // block has been published. Only the process-end cases keep anything: the waiting hook, or the
    // published mapping.
    const Case cases[] = {
        {"freed while the hook waits", 0, nullptr, 0, {}},
        {"freed after publishing", 1, nullptr, 0, {}},
        {"at process end while the hook waits", 0, &processEnd, 1, {}},
        {"at process end after publishing", 1, &processEnd, 0, {"mapping stavenor0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        // The module's own hook and mapping pointers are cleared along with the simulated world,
        // so no case sees what the previous case left behind.
        publisherHook = nullptr;
        publisherMapping = nullptr;
        EXPECT_EQ(DllMain(sim::ModuleInstance(), DLL_PROCESS_ATTACH, nullptr), TRUE);
        Init();
        for (int i = 0; i < c.windowsBefore; ++i) sim::OpenDocumentWindow();

        EXPECT_EQ(DllMain(sim::ModuleInstance(), DLL_PROCESS_DETACH, c.reserved), TRUE);
        EXPECT_EQ(sim::W().hooks.size(), c.hooksAfter);
        EXPECT_EQ(sim::OpenKernelHandles(), c.handlesAfter);
        if (c.reserved != nullptr) continue;  // the process ends here
        // From here on the module counts as unloaded. ExpectNoViolations then reports any call
        // into its code made by the next window.
        sim::W().moduleLoaded = false;
        // The host runs on: its next document window meets no hook of the
        // module (a breach if it did).
        sim::OpenDocumentWindow();
        EXPECT_TRUE(sim::SharedBlockNames().empty());
        ExpectNoViolations();
    }
}

TEST_F(CommandFlowTest, TerminateGivesBackTheHelperAndTheNextRunBindsAgain) {
    Init();
    EXPECT_EQ(Low16Bits(Invoke()), 1);
    ASSERT_EQ(sim::W().helper.references, 1);
    // This is the number of helper entries one binding looks up. After Terminate, a second run
    // must look them all up again, which doubles the count.
    const size_t lookedUp = sim::W().helper.lookedUp.size();

    const int32_t status = Terminate();
    EXPECT_EQ(status, ERROR_SUCCESS) << "still the status of the ShowWarning write";
    EXPECT_EQ(sim::W().helper.references, 0);
    EXPECT_FALSE(helperBound);

    // A host that initialises the module again.
    Init();
    EXPECT_EQ(Low16Bits(Invoke()), 1);
    EXPECT_EQ(sim::W().helper.lookedUp.size(), 2 * lookedUp) << "bound afresh";
    EXPECT_EQ(sim::W().helper.references, 1);
    Terminate();
    EXPECT_EQ(sim::W().helper.references, 0);
}

// A host that frees the module without terminating it: the binding's
// reference to the helper is not given back from DllMain, where the loader
// holds its lock and must not be entered again; the helper stays in memory
// until the process ends, as the host's own copy does.
TEST_F(CommandFlowTest, UnloadWithoutTerminationKeepsTheHelpersReferenceAndFreesNothing) {
    Init();
    EXPECT_EQ(Low16Bits(Invoke()), 1);
    ASSERT_EQ(sim::W().helper.references, 1);
    // The counts are taken before the unload, so the checks afterwards only look at what DllMain
    // itself called.
    const int freedBefore = Count(sim::W().win32Calls, "FreeLibrary");
    const std::map<std::string, int> helperCallsBefore = sim::W().helperCalls;

    EXPECT_EQ(DllMain(sim::ModuleInstance(), DLL_PROCESS_DETACH, nullptr), TRUE);

    EXPECT_EQ(Count(sim::W().win32Calls, "FreeLibrary"), freedBefore) << "no FreeLibrary from DllMain";
    EXPECT_EQ(sim::W().helper.references, 1);
    EXPECT_EQ(sim::W().helperCalls, helperCallsBefore) << "no helper entry called either";
    ExpectNoViolations();
}

TEST_F(CommandFlowTest, EnumerateOffersOneCommand) {
    struct Case {
        const char* name;
        int32_t index;
        int16_t result;
    };
    // Only the low 16 bits of the index count. Index 0 and negative indices fill the record, while
    // 1 and above leave it untouched. For example, 0x10001 truncates to 1 and returns 0, and
    // 0xFFFF truncates to -1 and returns 1.
    const Case cases[] = {
        {"index 0", 0, 1},
        {"index 1", 1, 0},
        {"index 2", 2, 0},
        {"index -1", -1, 1},
        {"index -32768", -32768, 1},
        {"index 32767", 32767, 0},
        {"0x10000 is index 0 in 16 bits", 0x10000, 1},
        {"0x10001 is index 1 in 16 bits", 0x10001, 0},
        {"0xFFFF is index -1 in 16 bits", 0xFFFF, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtensionCommandInfo info;
        // The record is filled with 0xEE first, so an untouched record reads as 392 'e' digits and
        // any partial write shows up.
        std::memset(&info, 0xEE, sizeof info);
        EXPECT_EQ(Low16Bits(FinaleExtensionEnumerate(0, c.index, &info)), c.result);
        const std::string expected = c.result != 0 ? FilledCommandInfoHex() : std::string(196 * 2, 'e');
        EXPECT_EQ(Hex(&info, sizeof info), expected);
    }
}

TEST_F(CommandFlowTest, MenuStatusIsAlwaysOne) {
    // The argument 0x12345 goes past 16 bits, and even it does not change the answer.
    const int32_t arguments[] = {0, 1, -1, 0x12345};
    for (int32_t argument : arguments) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(Low16Bits(FinaleExtensionGetMenuStatus(argument)), 1);
    }
}

TEST_F(CommandFlowTest, InitWithoutAKeyKeepsTheValuesAtLoadAndCreatesNothing) {
    EXPECT_EQ(Low16Bits(Init()), 1);
    // With no key, showWarning stays at 1 and the record stays as it was at load. No key is
    // created, and every key opened is closed again.
    EXPECT_EQ(showWarning, 1);
    EXPECT_EQ(Hex(&dividerSettings, sizeof dividerSettings), Squeezed(kRecordAtLoad));
    EXPECT_TRUE(sim::W().registry.empty());
    EXPECT_EQ(sim::W().openKeys, 0);
}

TEST_F(CommandFlowTest, InitClearsAStoredSaveOnExit) {
    // Both values are stored, and the stored record has saveOnExit set to 1.
    StoreShowWarning(0);
    sim::PutRegistryValue(kKey, "UserDialog", REG_BINARY, FromHex(kStoredRecord));

    EXPECT_EQ(Low16Bits(Init()), 1);
    EXPECT_EQ(showWarning, 0);
    // After Init, the record in memory differs from the stored one only in saveOnExit.
    EXPECT_EQ(Hex(&dividerSettings, sizeof dividerSettings), Squeezed(kStoredRecordAfterInit));

    // No placement started, so only the flag is written back.
    EXPECT_EQ(Terminate(), ERROR_SUCCESS);
    EXPECT_EQ(StoredHex("UserDialog"), Squeezed(kStoredRecord));
    EXPECT_EQ(StoredHex("ShowWarning"), "0000");
    EXPECT_EQ(sim::W().openKeys, 0);
}

TEST_F(CommandFlowTest, TerminateWithoutPlacementWritesOnlyShowWarning) {
    Init();
    // The full return value is 1, not only its low 16 bits, even though the confirmation ended the
    // run.
    EXPECT_EQ(Invoke(), 1);  // confirmation closed with No
    EXPECT_TRUE(sim::W().registry.empty()) << "nothing is written before termination";

    EXPECT_EQ(Terminate(), ERROR_SUCCESS);
    const sim::RegistryKey* key = sim::FindRegistryKey(kKey);
    ASSERT_NE(key, nullptr);
    // Only ShowWarning is stored. There is no UserDialog and no UserExtras, because no placement
    // started.
    EXPECT_EQ(key->values.size(), 1u);
    EXPECT_EQ(StoredHex("ShowWarning"), "0100");
    EXPECT_EQ(StoredValue("ShowWarning")->type, static_cast<uint32_t>(REG_BINARY));
}

TEST_F(CommandFlowTest, TerminateWritesTheSettingsOnceAPlacementStarted) {
    Init();
    // What the run sets before it places.
    dividerSettings.saveOnExit = 1;
    dividerSettings.fontSize = 24;

    EXPECT_EQ(Terminate(), ERROR_SUCCESS);
    EXPECT_EQ(StoredHex("UserDialog"), Hex(&dividerSettings, sizeof dividerSettings));
    EXPECT_EQ(StoredHex("ShowWarning"), "0100");
    EXPECT_EQ(sim::W().openKeys, 0);
}

TEST_F(CommandFlowTest, TerminateReturnsTheStatusOfTheShowWarningWrite) {
    Init();
    dividerSettings.saveOnExit = 1;
    // Creating the key fails. Terminate returns that error, writes nothing and shows nothing, so
    // only the return value tells the host about the failure.
    sim::W().createKeyError = ERROR_ACCESS_DENIED;
    EXPECT_EQ(Terminate(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(sim::W().registry.empty());
    EXPECT_TRUE(sim::W().ui.empty()) << "no failure is shown";
}

TEST_F(CommandFlowTest, MissingHelperShowsItsMessageAtEveryInvocation) {
    Init();
    // The helper is missing only after Init, so each invocation tries to bind again and fails on
    // its own.
    sim::W().helper.present = false;
    EXPECT_EQ(Low16Bits(Invoke()), 0);
    EXPECT_EQ(Low16Bits(Invoke()), 0);

    const std::vector<sim::UiEvent> boxes = MessageBoxes();
    ASSERT_EQ(sim::W().ui.size(), 2u);
    ASSERT_EQ(boxes.size(), 2u);
    for (const sim::UiEvent& box : boxes) {
        EXPECT_EQ(box.text, kHelperNotFound);
        EXPECT_EQ(box.caption, "Tamber Load Error");
    }
    // The run stops before the templates, the key queries and the record load.
    EXPECT_FALSE(TemplatesPrepared()) << "nothing after the handshake runs";
    EXPECT_TRUE(sim::W().keyStateQueries.empty());
    EXPECT_EQ(Count(sim::W().hostCalls, "HostLoadRecord"), 0);

    // A later invocation that finds the helper binds and goes on.
    sim::W().helper.present = true;
    // Once the helper is present again, the run binds and goes on to the confirmation.
    EXPECT_EQ(Low16Bits(Invoke()), 1);
    EXPECT_EQ(DialogsShown(), std::vector<int32_t>{kConfirmDialog});
}

TEST_F(CommandFlowTest, RefusedHandshakeEndsTheRunSilently) {
    Init();
    // The handshake is refused while the binding succeeds. The handshake is tried again with
    // (2,10) at each invocation, but the binding is kept, as the single InitByFinale call shows.
    sim::W().helper.handshake = 0;
    EXPECT_EQ(Low16Bits(Invoke()), 0);
    EXPECT_EQ(Low16Bits(Invoke()), 0);

    EXPECT_TRUE(sim::W().ui.empty());
    EXPECT_FALSE(TemplatesPrepared());
    EXPECT_EQ(Count(sim::W().hostCalls, "HostLoadRecord"), 0);
    EXPECT_EQ(sim::W().helper.handshakeArgs, (std::vector<std::pair<int32_t, int32_t>>{{2, 10}, {2, 10}}));
    EXPECT_EQ(Count(sim::W().helperCalls, "pTAMBER_InitByFinale"), 1) << "bound by the first invocation only";
}

TEST_F(CommandFlowTest, ExtractedPartIsRefusedEvenWithCtrlShift) {
    StoreShowWarning(0);
    // Puts the score in the part mode that the module refuses.
    sim::SetPartMode(-8);
    Init();
    // Ctrl and Shift held down would bring the confirmation back, but the part check comes first,
    // so the keys are never asked.
    sim::W().ctrlDown = true;
    sim::W().shiftDown = true;

    EXPECT_EQ(Low16Bits(Invoke()), 0);

    const std::vector<sim::UiEvent> boxes = MessageBoxes();
    ASSERT_EQ(sim::W().ui.size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, sim::W().ownerWindow);
    EXPECT_EQ(boxes[0].text, kExtractedPartText);
    EXPECT_EQ(boxes[0].caption, "Extracted Part");
    EXPECT_EQ(boxes[0].style, static_cast<uint32_t>(MB_ICONERROR));
    EXPECT_EQ(showWarning, 0);
    EXPECT_TRUE(sim::W().keyStateQueries.empty()) << "the keys are asked after the part check";
    EXPECT_TRUE(TemplatesPrepared()) << "the templates are made before any refusal";
    // The handshake comes before the record load, and the part check follows that load.
    EXPECT_LT(IndexInLog("pTAMBER_HandShake(2,10)"), IndexInLog("HostLoadRecord(0x6f743233)"));

    EXPECT_EQ(Terminate(), ERROR_SUCCESS);
    // showWarning stays 0 through the refusal, so Terminate writes it back as 0000.
    EXPECT_EQ(StoredHex("ShowWarning"), "0000");
}

TEST_F(CommandFlowTest, CtrlShiftBringsBackTheConfirmation) {
    // The warning is stored as off, yet Ctrl and Shift together set showWarning to 1 for this run.
    // Termination then stores the warning as on again.
    StoreShowWarning(0);
    Init();
    sim::W().ctrlDown = true;
    sim::W().shiftDown = true;

    EXPECT_EQ(Low16Bits(Invoke()), 1);  // the confirmation is closed with No

    EXPECT_EQ(DialogsShown(), std::vector<int32_t>{kConfirmDialog});
    EXPECT_EQ(sim::W().ui[0].parent, sim::W().ownerWindow);
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(showWarning, 1);
    // Both keys are asked, in this order. The query for Shift happens only because Ctrl is down.
    EXPECT_EQ(sim::W().keyStateQueries, (std::vector<int>{VK_CONTROL, VK_SHIFT}));
    EXPECT_EQ(sim::W().prePlacements, 0);
    EXPECT_EQ(StoredHex("ShowWarning"), "0000") << "nothing is written before termination";

    EXPECT_EQ(Terminate(), ERROR_SUCCESS);
    EXPECT_EQ(StoredHex("ShowWarning"), "0100");
    // No placement started, so the record is not written, only the flag.
    EXPECT_EQ(StoredValue("UserDialog"), nullptr);
}

TEST_F(CommandFlowTest, WithTheWarningOffTheOptionsDialogComesFirst) {
    // With the warning off and Ctrl not down, only Ctrl is asked and the options dialog opens
    // directly.
    StoreShowWarning(0);
    Init();

    EXPECT_EQ(Low16Bits(Invoke()), 1);  // the options dialog is closed without acceptance

    EXPECT_EQ(DialogsShown(), std::vector<int32_t>{kOptionsDialog});
    EXPECT_EQ(sim::W().ui[0].parent, sim::W().ownerWindow);
    EXPECT_EQ(sim::W().keyStateQueries, std::vector<int>{VK_CONTROL});
    EXPECT_EQ(showWarning, 0);
    // Closing the options dialog without acceptance leaves saveOnExit at 0, so nothing counts as
    // placed.
    EXPECT_EQ(FieldValue(dividerSettings.saveOnExit), 0);
    EXPECT_EQ(sim::W().prePlacements, 0);

    EXPECT_EQ(Terminate(), ERROR_SUCCESS);
    EXPECT_EQ(StoredHex("ShowWarning"), "0000");
    EXPECT_EQ(StoredValue("UserDialog"), nullptr);
}

TEST_F(CommandFlowTest, ConfirmationNoEndsTheRun) {
    Init();
    EXPECT_EQ(Low16Bits(Invoke()), 1);
    EXPECT_EQ(DialogsShown(), std::vector<int32_t>{kConfirmDialog});
    EXPECT_EQ(showWarning, 1);
    EXPECT_EQ(sim::W().prePlacements, 0);
}

TEST_F(CommandFlowTest, ConfirmationYesLeadsToTheOptionsDialog) {
    Init();
    // Yes is pressed only on the confirmation. The options dialog that follows is closed without
    // acceptance by the default behaviour.
    sim::W().driveDialog = [](sim::UiEvent& dialog) {
        if (dialog.templateId == kConfirmDialog) sim::SendCommand(dialog.window, IDYES);
    };

    EXPECT_EQ(Low16Bits(Invoke()), 1);

    EXPECT_EQ(DialogsShown(), (std::vector<int32_t>{kConfirmDialog, kOptionsDialog}));
    EXPECT_EQ(showWarning, 1) << "the box was not ticked";
    EXPECT_EQ(FieldValue(dividerSettings.saveOnExit), 0);
    EXPECT_EQ(sim::W().prePlacements, 0);
}

TEST_F(CommandFlowTest, ShiftIsAskedOnlyWhenCtrlIsDown) {
    // IsCtrlShiftDown asks for Shift only after it sees Ctrl down, so Shift held alone is never
    // queried. It reports true only when both keys are down.
    struct Case {
        const char* name;
        bool ctrl, shift;
        bool down;
        std::vector<int> asked;
    };
    const Case cases[] = {
        {"neither", false, false, false, {VK_CONTROL}},
        {"Shift alone", false, true, false, {VK_CONTROL}},
        {"Ctrl alone", true, false, false, {VK_CONTROL, VK_SHIFT}},
        {"Ctrl and Shift", true, true, true, {VK_CONTROL, VK_SHIFT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        sim::W().ctrlDown = c.ctrl;
        sim::W().shiftDown = c.shift;
        EXPECT_EQ(IsCtrlShiftDown(), c.down);
        EXPECT_EQ(sim::W().keyStateQueries, c.asked);
    }
}

TEST_F(CommandFlowTest, TemplatesAreMadeAgainAtEveryInvocation) {
    Init();
    EXPECT_EQ(Low16Bits(Invoke()), 1);
    EXPECT_TRUE(TemplatesPrepared());
    // The first 20 bytes of both templates are overwritten between invocations. The second
    // invocation must restore them, which shows the templates are built at every invocation and
    // not only once.
    std::memset(plainDividerTemplate, 'x', 20);
    std::memset(numberedDividerTemplate, 'x', 20);
    EXPECT_EQ(Low16Bits(Invoke()), 1);
    EXPECT_TRUE(TemplatesPrepared());
}

// ---------------------------------------------------------------- the extra choices beside the record

// Initialisation reads the extra choices beside the record; termination
// writes them back only when it writes the record. Switched off, it writes
// nothing, unless they were read on: then the value goes.
TEST_F(CommandFlowTest, TheChoicesAreReadAndWrittenWithTheRecord) {
    struct Case {
        const char* name;
        const char* stored;  // hex; null: no value
        // loaded is the value of the flags right after Init. changedTo is what the run leaves in
        // the flags before Terminate.
        uint32_t loaded;
        bool placementStarted;
        uint32_t changedTo;
        const char* after;  // hex; null: no value
    };
    const uint32_t shown = kChoicesShown;
    // A stored value that Init does not understand loads as 0. Such a value is left as it is
    // unless a placement with the choices shown writes the flags over it.
    const Case cases[] = {
        {"no value, no placement", nullptr, 0, false, 0, nullptr},
        {"no value, a placement switched off", nullptr, 0, true, 0, nullptr},
        {"Replace shown, no placement: kept though changed", "05000000", shown | kReplaceExisting, false, 0,
         "05000000"},
        {"shown, a placement switched off: the value goes", "04000000", shown, true, 0, nullptr},
        {"no value, a placement with Replace ticked", nullptr, 0, true, shown | kReplaceExisting, "05000000"},
        {"not understood, a placement switched off: left as it is", "0400000000", 0, true, 0, "0400000000"},
        {"ticks without the show bit, a placement switched off: left as they are", "03000000", 0, true, 0,
         "03000000"},
        {"not understood, a placement with both margins", "0f000000", 0, true, shown | kBothMargins,
         "06000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        if (c.stored != nullptr) sim::PutRegistryValue(kKey, "UserExtras", REG_BINARY, FromHex(c.stored));
        // The flags are preset to all ones, so every case that expects 0 proves that Init wrote
        // the field.
        dividerChoices.flags = 0xFFFFFFFFu;

        Init();
        EXPECT_EQ(dividerChoices.flags, c.loaded);
        // Setting saveOnExit marks the placement as started, and it is what decides whether
        // Terminate writes both values.
        if (c.placementStarted) dividerSettings.saveOnExit = 1;
        dividerChoices.flags = c.changedTo;
        EXPECT_EQ(Terminate(), ERROR_SUCCESS);

        EXPECT_EQ(StoredHex("UserExtras"), c.after == nullptr ? "(absent)" : c.after);
        // UserDialog must be written in exactly the cases where a placement started.
        EXPECT_EQ(StoredHex("UserDialog") != "(absent)", c.placementStarted);
        EXPECT_EQ(sim::W().openKeys, 0);
    }
}

// With Replace ticked and shown, OK takes away every divider on the range, of any
// size and either form, after HostPrePlacement and before the first new
// record; what is not a divider, and what lies off the range, stays.
TEST_F(CommandFlowTest, ReplaceRemovesEveryDividerOnTheRangeBeforePlacing) {
    const sim::SystemModel system{.spaceAbove = 100, .height = 400, .topLineDrop = 80, .lastLineRise = 120};
    // The score has four pages, each with two identical systems.
    sim::SetScore(std::vector<sim::PageModel>(4, sim::PageModel{{system, system}}));
    StoreShowWarning(0);
    // Pages 2 to 3 of four, size 24, Replace ticked.
    sim::PutRegistryValue(kKey, "UserDialog", REG_BINARY,
                          FromHex("0200 0300 0000 0000 1800 0000 0100 00000000 0000 00000000 00000000 0400"));
    // The stored extras have Replace both shown and ticked.
    sim::PutRegistryValue(kKey, "UserExtras", REG_BINARY, FromHex("05000000"));
    const char* texts[] = {"^font(EngraverFontSet)^size(12)^efx(plain)\xBB",
                           "^font(EngraverFontSet,8194)^size(48)^efx(plain)\xBB",
                           "^font(Times)^size(10)Page"};
    // On each page an old size-12 divider (sub 0), a numbered 48 (sub 1) and a heading (sub 2).
    int16_t number = 1;
    // Block numbers run from 1 to 12. Page p holds block 3p-2 (the size-12 divider), block 3p-1
    // (the numbered size-48 divider) and block 3p (the heading). Each block has a layout keyed
    // (number, 0) and a page text at (page, sub).
    for (int16_t page = 1; page <= 4; ++page) {
        for (int16_t sub = 0; sub < 3; ++sub, ++number) {
            sim::PutTextBlock(number, texts[sub]);
            sim::PutTextLayout({number, 0}, number);
            sim::PutPageText({page, sub}, number);
        }
    }
    Init();
    sim::W().driveDialog = [](sim::UiEvent& dialog) {
        // Per the options template, control 109 is the Selected pages radio button, and 110 and
        // 112 are the first and last page edit fields.
        sim::ClickControl(dialog.window, 109);  // Selected pages, 2 to 3
        sim::TypeText(dialog.window, 110, "2");
        sim::TypeText(dialog.window, 112, "3");
        sim::ClickControl(dialog.window, IDOK);
    };

    EXPECT_EQ(Low16Bits(Invoke()), 1);

    EXPECT_TRUE(MessageBoxes().empty()) << "a replacement is as silent as a placement";
    std::vector<sim::Key> deleted;
    // Only the deleted keys are kept, in the order the deletions happened.
    for (const auto& [tag, key] : sim::W().deletions) deleted.push_back(key);
    // Found block by block: (2, 0), (2, 1), (3, 0), (3, 1); the last found goes first.
    EXPECT_EQ(deleted, (std::vector<sim::Key>{{3, 1}, {3, 0}, {2, 1}, {2, 0}}));
    std::vector<std::pair<sim::Key, int16_t>> pageTexts;
    for (const auto& [key, bytes] : sim::W().records[tags::PageText])
        pageTexts.push_back({key, Int16At(bytes, 0)});
    // Pages 1 and 4 keep all three entries. Pages 2 and 3 keep only their headings, 6 and 9, and
    // gain the new records 13 and 14 at sub index 3.
    EXPECT_EQ(pageTexts, (std::vector<std::pair<sim::Key, int16_t>>{{{1, 0}, 1},
                                                                    {{1, 1}, 2},
                                                                    {{1, 2}, 3},
                                                                    {{2, 2}, 6},
                                                                    {{2, 3}, 13},
                                                                    {{3, 2}, 9},
                                                                    {{3, 3}, 14},
                                                                    {{4, 0}, 10},
                                                                    {{4, 1}, 11},
                                                                    {{4, 2}, 12}}));
    // Twelve old blocks plus two new ones make 14. The replacement deletes only page text entries.
    EXPECT_EQ(sim::W().records[tags::TextBlock].size(), 14u) << "the old blocks and layouts stay";
    // The placement must start before the first deletion, and the deletions must come before the
    // first record is created.
    const size_t prePlacement = IndexInLog("HostPrePlacement(1,0)");
    const size_t firstDeletion = IndexInLog("HostDeleteRecord(0x4f027054)");
    const size_t firstCreation = IndexInLog("HostCreateRecord(0x7478626c)");
    EXPECT_LT(prePlacement, firstDeletion);
    EXPECT_LT(firstDeletion, firstCreation);
}
