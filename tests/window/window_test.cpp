// The window table, the classes, the look-ups and their fatal errors, creation and destruction,
// and message sending with the default procedure.
#include "window/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "fixture.h"
#include "window/winloop.h"
#include "window/winnet.h"

namespace {

using wintest::g_received;
using wintest::kExtraClass;
using wintest::kRecordingClass;
using wintest::Received;
using wintest::WindowTest;

// Hands each message straight to the default procedure and logs nothing in g_received. The class
// tests need a second procedure whose address differs from RecordingProc, and this is it.
i16 SilentProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- the table --------------------------------------------------------------------------------------

TEST_F(WindowTest, TheRootFillsSlotZeroAndIsEnabledAndShown) {
  // Handles count from 1 while slots count from 0, so the root's handle 1 is slot 0. Its parent is
  // 0, which stands for no window, and its child list starts with four slots.
  const WindowRecord& root = WinGetRecord(kWinRootHandle);
  EXPECT_EQ(root.hwnd, 1);
  EXPECT_EQ(root.wid, 1);
  EXPECT_EQ(root.classId, 1);
  EXPECT_EQ(root.style, kWsEnabled);
  EXPECT_EQ(root.w, 640);
  EXPECT_EQ(root.h, 480);
  EXPECT_EQ(root.parent, 0);
  EXPECT_EQ(Children(kWinRootHandle).size(), 4u);
  EXPECT_EQ(WinGetWinHandleFromWindowID(1), 1);
  EXPECT_EQ(WinGetWindowProc(kWinRootHandle), &WinDefWindowProc);
}

TEST_F(WindowTest, The750thWindowIsCreatedAndThe751stIsRefusedLeavingTheTableAlone) {
  // The root already holds slot 0, so the loop starts at 1 and makes 749 windows with handles 2 to
  // 750. Parent 0 keeps them out of every child list, so the root's four slots stay empty for the
  // check further down.
  for (u16 i = 1; i < kWinTableSize; ++i) {
    WinHandle hwnd = 0;
    ASSERT_EQ(WinCreateWindow(&hwnd, static_cast<WindowID>(1000 + i), kRecordingClass, kWsEnabled,
                              0, 0, 1, 1, 0, 0),
              0);
    ASSERT_EQ(hwnd, i + 1);
  }
  // The marker value shows that a refused creation does not write the caller's handle. The id 5000
  // must not become known either, and the root's list must neither gain an entry nor grow.
  WinHandle hwnd = 0x1234;
  EXPECT_EQ(WinCreateWindow(&hwnd, 5000, kRecordingClass, kWsEnabled, 0, 0, 1, 1,
                            kWinRootHandle, 3),
            kErrNoMoreWindows);
  EXPECT_EQ(hwnd, 0x1234);
  EXPECT_EQ(WinWindowIDExists(5000), 0);
  EXPECT_EQ(Children(kWinRootHandle), (std::vector<WinHandle>{0, 0, 0, 0}));
  // Free one and the table takes a window again, in that slot.
  WinHandle gone = 10;
  // WinDestroyWindow takes the handle by pointer and sets it to 0. Handle 10 was slot 9, now the
  // one free slot in a full table, so the next creation has to return 10 again.
  WinDestroyWindow(&gone);
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(WinCreateWindow(&hwnd, 5000, kRecordingClass, kWsEnabled, 0, 0, 1, 1, 0, 0), 0);
  EXPECT_EQ(hwnd, 10);
}

TEST_F(WindowTest, CreationStoresTheRecordKeepsLayerBitsClearAndSendsCreateLast) {
  WinHandle hwnd = 0;
  // The style has its two top bits set, and they must not reach the record: 0xC000000B is stored
  // as 0x0000000B.
  ASSERT_EQ(WinCreateWindow(&hwnd, 77, kExtraClass, 0xC000000Bu, 5, 6, 7, 8, kWinRootHandle, 2),
            0);
  const WindowRecord& r = WinGetRecord(hwnd);
  EXPECT_EQ(r.wid, 77);
  EXPECT_EQ(r.classId, kExtraClass);
  EXPECT_EQ(r.style, 0x0Bu);
  EXPECT_EQ(r.x, 5);
  EXPECT_EQ(r.y, 6);
  EXPECT_EQ(r.w, 7);
  EXPECT_EQ(r.h, 8);
  EXPECT_EQ(r.parent, kWinRootHandle);
  // A window's data block holds the class's extra bytes first and then one 2-byte handle per child
  // slot: 4 + 2 * 2 = 8 bytes here.
  EXPECT_EQ(MemGetSizeofMemoryBlock(r.data), 4u + 2 * 2);
  EXPECT_EQ(Children(kWinRootHandle)[0], hwnd);
  EXPECT_EQ(g_received, (std::vector<Received>{{hwnd, kWmCreate, 0, 0}}));
}

TEST_F(WindowTest, AClassTakesExtraBytesAndAWindowWithoutChildrenOrExtraHasNoData) {
  const WinHandle bare = Create(10);
  // With no extra bytes and no child slots there is nothing to store, so the data handle is 0.
  // Code that reads a window's data has to allow for that. The drawable class below still gets a
  // block of 4 bytes for its extra bytes alone.
  EXPECT_EQ(WinGetWindowDataHandle(bare), 0);
  EXPECT_EQ(Children(bare).size(), 0u);
  const WinHandle drawable = Create(11, kWinRootHandle, 0, 0, 1, 1, 0, kExtraClass);
  EXPECT_EQ(MemGetSizeofMemoryBlock(WinGetWindowDataHandle(drawable)), 4u);
  EXPECT_EQ(Children(drawable).size(), 0u);
}

// ---- classes ---------------------------------------------------------------------------------------

TEST_F(WindowTest, RegisteringAClassAgainReplacesItAndAnEmptySlotHasNoProcedure) {
  const WinHandle hwnd = Create(20);
  // The window was created under the old registration, yet it answers with the new procedure: the
  // procedure is looked up through the class and is not fixed at creation. Class 400 is registered
  // nowhere in this test and reads as 0 extra bytes.
  WinRegisterClass(kRecordingClass, 2, &SilentProc);
  EXPECT_EQ(WinGetWindowProc(hwnd), &SilentProc);
  EXPECT_EQ(WinGetClassExtraBytes(kRecordingClass), 2);
  EXPECT_EQ(WinGetClassExtraBytes(400), 0);
  // Puts the recording procedure back, because windows of this class would otherwise stop writing
  // to g_received.
  WinRegisterClass(kRecordingClass, 0, &wintest::RecordingProc);
}

TEST_F(WindowTest, TheBuiltInClassesAreRegisteredWithTheirExtraBytes) {
  const struct {
    u16 id;
    u16 extra;
  } cases[] = {{1, 0},  {2, 4},  {4, 2},  {5, 4},  {6, 4},  {11, 4}, {12, 2}, {13, 2},
               {14, 2}, {15, 2}, {16, 0}, {17, 4}, {18, 2}, {19, 4}, {20, 2}, {22, 0},
               {23, 4}, {24, 2}, {25, 4}, {26, 2}, {28, 4}, {29, 2}, {30, 2}};
  // The id is streamed so that a failure names its class. A result of 0 does not tell a registered
  // class from an empty slot: classes 1, 16 and 22 expect 0, and so does class 3, which the list
  // leaves out.
  for (const auto& c : cases) EXPECT_EQ(WinGetClassExtraBytes(c.id), c.extra) << c.id;
  EXPECT_EQ(WinGetClassExtraBytes(3), 0);
}

using WindowDeathTest = WindowTest;

TEST_F(WindowDeathTest, AClassIdOutside1To512IsFatal46) {
  // EXPECT_EXIT runs the call in a child process, so the exit with code 46 does not end the test
  // program. The two ids are the nearest ones outside the range on either side.
  EXPECT_EXIT(WinRegisterClass(0, 0, &SilentProc), ::testing::ExitedWithCode(46), "");
  EXPECT_EXIT(WinRegisterClass(513, 0, &SilentProc), ::testing::ExitedWithCode(46), "");
}

// ---- ids and look-ups ---------------------------------------------------------------------------------

TEST_F(WindowTest, UniqueIdsStartAt32768AndSkipTheTakenOnes) {
  // Asking for an id does not reserve it: the window created next uses 32768 itself, which would
  // be a fatal duplicate if the id counted as taken. With 32768 and 32769 in use the search goes
  // on to 32770.
  EXPECT_EQ(WinGetUniqueWindowID(), 32768);
  Create(32768);
  Create(32769);
  EXPECT_EQ(WinGetUniqueWindowID(), 32770);
  EXPECT_EQ(WinWindowIDExists(32769), 1);
  EXPECT_EQ(WinWindowIDExists(32771), 0);
}

TEST_F(WindowTest, LookUpsByIdFollowTheWindowWhenItsSlotChanges) {
  const WinHandle a = Create(500);
  EXPECT_EQ(WinGetWinHandleFromWindowID(500), a);  // now cached
  WinHandle gone = a;
  WinDestroyWindow(&gone);
  // The order matters. Window 501 has to take the freed slot before 500 is created again, so that
  // 500 lands in another one. A cached entry used without a check would then return the handle
  // that now belongs to 501.
  Create(501);  // takes a's slot
  const WinHandle again = Create(500);
  EXPECT_NE(again, a);
  EXPECT_EQ(WinGetWinHandleFromWindowID(500), again);
  EXPECT_EQ(GetWinIndexFromWindowID(500), again - 1);
  // Only the range of the handle matters here: no window was created in the last slot, and 750
  // still converts to index 749.
  EXPECT_EQ(GetIndexFromWinHandle(750), 749);
  EXPECT_EQ(WinGetWindowIDFromWinHandle(again), 500);
}

TEST_F(WindowDeathTest, LookingUpWhatNoWindowHasIsFatal91WithTheOperationsText) {
  EXPECT_FATAL_TEXT(WinGetWinHandleFromWindowID(4242),
                    "WinGetWinHandleFromWindowID : ERROR. WID = 4242");
  EXPECT_FATAL_TEXT(GetWinIndexFromWindowID(4243), "GetWinIndexFromWindowID Error: wid = 4243");
  EXPECT_FATAL_TEXT(GetIndexFromWinHandle(0), "GetIndexFromWinHandle Error: hWnd = 0");
  EXPECT_FATAL_TEXT(GetIndexFromWinHandle(751), "GetIndexFromWinHandle Error: hWnd = 751");
  // A message sent by window id looks the handle up first, so the fatal text is that of the id
  // look-up. A message sent to handle 0 fails in the conversion from handle to index instead.
  EXPECT_FATAL_TEXT(WinSendMessageToWindowID(4244, kWmPaint, 0, 0),
                    "WinGetWinHandleFromWindowID : ERROR. WID = 4244");
  EXPECT_FATAL_TEXT(WinSendMessage(0, kWmPaint, 0, 0), "GetIndexFromWinHandle Error: hWnd = 0");
}

TEST_F(WindowDeathTest, ADuplicateIdAtCreationIsFatal91) {
  Create(77);
  EXPECT_FATAL_TEXT(Create(77), "Trying to create window with existing wid.  wid=77.");
}

TEST_F(WindowDeathTest, AWindowWithoutProcedureIsFatalForAnythingButLeaveClickAndRightUp) {
  // Its class was never registered: the create message already finds no procedure.
  WinHandle hwnd = 0;
  // The text carries the window's id, the message number and wParam. Message 36 is the create
  // message, sent from inside WinCreateWindow.
  EXPECT_FATAL_TEXT(WinCreateWindow(&hwnd, 55, 400, kWsEnabled, 0, 0, 1, 1, 0, 0),
                    "NULL WINDOW PROCEDURE 55, msg = 36, wParam = 0\n");

  // The window has to be created while its class still has a procedure, since the create message
  // would be fatal otherwise. Clearing the procedure afterwards leaves a live window without one.
  // The three messages below then return 0, while paint, number 15, is fatal.
  const WinHandle orphan = Create(56);
  WinRegisterClass(kRecordingClass, 0, nullptr);
  EXPECT_EQ(WinSendMessage(orphan, kWmLeftUp, 3, 0), 0);
  EXPECT_EQ(WinSendMessage(orphan, kWmPointerLeave, 0, 0), 0);
  EXPECT_EQ(WinSendMessage(orphan, kWmRightUp, 0, 0), 0);
  EXPECT_FATAL_TEXT(WinSendMessage(orphan, kWmPaint, 9, 0),
                    "NULL WINDOW PROCEDURE 56, msg = 15, wParam = 9\n");
  WinRegisterClass(kRecordingClass, 0, &wintest::RecordingProc);
}

// ---- children ------------------------------------------------------------------------------------------

TEST_F(WindowTest, AWindowWithoutRoomStillTakesChildrenOneSlotAtATime) {
  // The parent asks for 0 child slots but has 4 extra bytes. Each child adds one 2-byte slot
  // behind them, so two children bring the block to 4 + 4 = 8 bytes.
  const WinHandle parent = Create(100, kWinRootHandle, 0, 0, 10, 10, 0, kExtraClass);
  const WinHandle a = Create(101, parent);
  const WinHandle b = Create(102, parent);
  EXPECT_EQ(Children(parent), (std::vector<WinHandle>{a, b}));
  EXPECT_EQ(MemGetSizeofMemoryBlock(WinGetWindowDataHandle(parent)), 4u + 4);
  // The extra bytes in front of the list are left alone.
  const u8* data = nullptr;
  MemGetPointerFromID(WinGetWindowDataHandle(parent), &data);
  // The OR of the four bytes is 0 only if each of them is still 0, so one comparison covers the
  // whole area.
  EXPECT_EQ(data[0] | data[1] | data[2] | data[3], 0);
}

TEST_F(WindowTest, ARemovedChildLeavesASlotThatTheNextChildTakesBeforeTheListGrows) {
  const WinHandle parent = Create(100);
  const WinHandle a = Create(101, parent);
  const WinHandle b = Create(102, parent);
  // Removing a child writes 0 into its slot and does not close the gap, so the other children keep
  // their positions. The list goes from {a, b} to {0, b}, then to {c, b} once the next child fills
  // the gap.
  WinRemoveChild(a);
  EXPECT_EQ(Children(parent), (std::vector<WinHandle>{0, b}));
  const WinHandle c = Create(103, parent);
  EXPECT_EQ(Children(parent), (std::vector<WinHandle>{c, b}));
  // A change of parent empties the slot in the old parent's list as a removal does, and records
  // the new parent in the child.
  WinChangeParent(b, kWinRootHandle);
  EXPECT_EQ(Children(parent), (std::vector<WinHandle>{c, 0}));
  EXPECT_EQ(WinGetParent(b), kWinRootHandle);
  WinRemoveChild(kWinRootHandle);  // no parent: nothing to do
}

// ---- destruction ---------------------------------------------------------------------------------------

TEST_F(WindowTest, DestroyTakesTheSubtreeChildrenFirstAndGivesEverythingBack) {
  // Taken before the first window exists, so the final comparison covers the windows' data blocks
  // as well as the picture record and its pixels. The top window fits into one of the root's four
  // slots, so the root's own block does not grow and upset the balance.
  const u32 before = MemGetUsage(nullptr);
  WinHandle top = Create(200, kWinRootHandle, 0, 0, 10, 10, 1, kExtraClass);
  const WinHandle child = Create(201, top, 0, 0, 1, 1, 0, kExtraClass);
  const WinHandle grandchild = Create(202, child);
  // A picture record in the child's word 0, with its pixels: both go with the window.
  MemHandle info = 0;
  u8* bytes = nullptr;
  ASSERT_EQ(MemAllocateMemory(kBmiSize, &info, &bytes, MID_BITMAP, 0), 0);
  MemHandle pixels = 0;
  ASSERT_EQ(MemAllocateMemory(16, &pixels, static_cast<void**>(nullptr), MID_BITMAP, 0), 0);
  // Handles are stored low byte first, so 0x0123 would be written as 0x23, 0x01. The pixels'
  // handle goes into the picture record here, and the record's handle goes into data word 0 of the
  // child below in the same way. Destruction has to follow both links to free the two blocks.
  bytes[kBmiPixels] = static_cast<u8>(pixels);
  bytes[kBmiPixels + 1] = static_cast<u8>(pixels >> 8);
  u8* data = nullptr;
  MemGetPointerFromID(WinGetWindowDataHandle(child), &data);
  data[0] = static_cast<u8>(info);
  data[1] = static_cast<u8>(info >> 8);
  // The input window lies at the bottom of the subtree. After the destruction the input must fall
  // back to the root, since the handle would otherwise name a window that is gone.
  WinSetInputWindow(grandchild);
  g_received.clear();

  // Keeps the handle for the expected messages, because the destroy call sets top to 0.
  const WinHandle destroyed = top;
  WinDestroyWindow(&top);
  EXPECT_EQ(top, 0);
  // The destroy messages run downwards: the top window is told first, then its child, then the
  // grandchild.
  EXPECT_EQ(g_received, (std::vector<Received>{{destroyed, kWmDestroy, 0, 0},
                                               {child, kWmDestroy, 0, 0},
                                               {grandchild, kWmDestroy, 0, 0}}));
  for (WinHandle h : {destroyed, child, grandchild}) EXPECT_EQ(WinIsValidHandle(h), 0);
  for (WindowID wid : {200, 201, 202}) EXPECT_EQ(WinWindowIDExists(wid), 0);
  EXPECT_EQ(WinGetInputWindow(), kWinRootHandle);
  EXPECT_EQ(Children(kWinRootHandle)[0], 0);
  EXPECT_EQ(MemGetUsage(nullptr), before);
}

TEST_F(WindowTest, DestroyRemovesEveryHoverAndTheWindowsOwnDelayedMessagesOnly) {
  WinHandle a = Create(300);
  const WinHandle b = Create(301);
  // Of these four posts only the last survives the destruction of a. Both hover messages go, even
  // the one meant for b, and 900 goes because it was addressed to a. That leaves 901 for b, hence
  // the count of 1.
  WinPostDelayedMessage(10000, b, kWmHover, 0, 0);
  WinPostDelayedMessage(10000, a, 900, 0, 0);
  WinPostDelayedMessage(10000, a, kWmHover, 0, 0);
  WinPostDelayedMessage(10000, b, 901, 0, 0);
  const WinHandle oldA = a;
  WinDestroyWindow(&a);
  EXPECT_EQ(WinCountDelayedMessages(), 1);
  // A post made afterwards is an ordinary one: it reaches whatever holds the handle then.
  WinPostDelayedMessage(0, oldA, 902, 7, 0);
  // The new window takes the freed slot and so gets the old handle, to which message 902 is
  // already addressed. Message 901 has a delay of 10000 and is not part of this delivery.
  const WinHandle c = Create(302);
  ASSERT_EQ(c, oldA);
  g_received.clear();
  WinDeliverDelayedMessages(1);
  EXPECT_EQ(g_received, (std::vector<Received>{{c, 902, 7, 0}}));
}

TEST_F(WindowTest, DestroyingTheRootShutsTheWindowSystemDown) {
  Create(400);
  WinPostDelayedMessage(5000, kWinRootHandle, 900, 0, 0);
  WinHandle root = kWinRootHandle;
  WinDestroyWindow(&root);
  EXPECT_EQ(WinIsValidHandle(kWinRootHandle), 0);
  // Compared with 0 and not with an earlier reading: once the root is destroyed, no block at all
  // may remain, including those of window 400, which the test never destroys itself.
  EXPECT_EQ(WinCountDelayedMessages(), 0);
  // Nothing of the window system is left in the memory manager.
  EXPECT_EQ(MemGetUsage(nullptr), 0u);
}

// ---- sending ------------------------------------------------------------------------------------------

struct NetLog {
  std::vector<WinHandle> removed;
  std::vector<Received> forwarded;
};
// The hook functions capture nothing, so what they record and the mapping they report live in
// these two globals. They outlast a single test, so each test that uses them resets them first.
NetLog g_net;
u16 g_mapped = 0;

const WinNetworkHooksForTests kForwarding{
    [] { return u16{1}; },
    [] { return u16{1}; },
    [](WindowID) { return g_mapped; },
    [](WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
      // Records the message and returns 42, a value that tells a forwarded message from one
      // delivered locally, which returns 1 in these tests.
      g_net.forwarded.push_back({hwnd, msg, wParam, lParam});
      return i16{42};
    },
    [](WinHandle hwnd) { g_net.removed.push_back(hwnd); },
};

TEST_F(WindowTest, DestroyOfASharedIdDropsItsNetworkMappingFrom32768On) {
  g_net = {};
  // Forwarding off for the creation and destroy themselves: only the mapping step is watched.
  static const WinNetworkHooksForTests kMappingOnly{
      nullptr, nullptr, nullptr, nullptr, [](WinHandle hwnd) { g_net.removed.push_back(hwnd); }};
  WinSetNetworkHooksForTests(&kMappingOnly);
  WinHandle fixed = Create(32767);
  WinHandle first = Create(32768);
  WinHandle later = Create(40000);
  const WinHandle firstHandle = first;
  const WinHandle laterHandle = later;
  WinDestroyWindow(&fixed);
  WinDestroyWindow(&first);
  WinDestroyWindow(&later);
  // The window with id 32767 is missing from the list because mappings are dropped only from 32768
  // on. The hook receives the window's handle, not its id, so the handles were copied before the
  // destroy calls set them to 0.
  EXPECT_EQ(g_net.removed, (std::vector<WinHandle>{firstHandle, laterHandle}));
}

TEST_F(WindowTest, WhileForwardingMessagesGoToTheNetworkUnlessASharedIdIsUnmapped) {
  const WinHandle fixed = Create(700);
  const WinHandle shared = Create(33000);
  // Installed only after both windows exist, so that their create messages are not forwarded.
  WinSetNetworkHooksForTests(&kForwarding);
  g_net = {};
  g_received.clear();
  g_mapped = 0;
  // The mapping is 0 at this point and window 700 is forwarded all the same: only ids from 32768
  // on depend on it. Window 33000 is delivered locally while its mapping is 0 and is forwarded as
  // soon as it is not.
  EXPECT_EQ(WinSendMessage(fixed, 900, 1, 2), 42);
  EXPECT_EQ(WinSendMessage(shared, 901, 3, 4), 1);  // unmapped: delivered here
  g_mapped = 0xC000;
  EXPECT_EQ(WinSendMessage(shared, 902, 5, 6), 42);
  EXPECT_EQ(g_net.forwarded,
            (std::vector<Received>{{fixed, 900, 1, 2}, {shared, 902, 5, 6}}));
  EXPECT_EQ(g_received, (std::vector<Received>{{shared, 901, 3, 4}}));
  // What comes back from the network is delivered locally, never forwarded again.
  g_received.clear();
  // Takes a window id, not a handle. An id that no window has gives 0 here, while
  // WinSendMessageToWindowID ends in a fatal error for the same case.
  EXPECT_EQ(WinSendLocalMessage(700, 903, 0, 0), 1);
  EXPECT_EQ(WinSendLocalMessage(4321, 903, 0, 0), 0);  // already gone here
  EXPECT_EQ(g_received, (std::vector<Received>{{fixed, 903, 0, 0}}));
}

// The network reaches the window system only through the table it installs at start-up: once
// installed, forwarding, the network's events on the root and the chat key go to its entries;
// with the table taken back the window system answers as a program without a network again.
TEST_F(WindowTest, TheInstalledNetworkTableForwardsAndHandlesEventsUntilItIsTakenBack) {
  // Static, so that the lambdas below can reach them without a capture. They keep their values
  // after the test, which is why they are set again at the start.
  static std::vector<u16> events;
  static u32 chats = 0;
  static u16 forwarding = 1;
  events.clear();
  chats = 0;
  forwarding = 1;
  WinNetworkTable table;
  table.isStarted = [] { return u16{1}; };
  table.isSessionActive = [] { return u16{1}; };
  table.isGameActive = [] { return u16{1}; };
  table.isForwarding = [] { return forwarding; };
  table.sendWinSendMsg = [](WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
    g_net.forwarded.push_back({hwnd, msg, wParam, lParam});
    return i16{42};
  };
  table.handleEvent = [](WinHandle, u16 code, u32) { events.push_back(code); };
  table.toggleChat = [](WinHandle) { ++chats; };
  g_net = {};
  const WinHandle fixed = Create(700);
  WinInstallNetworkTable(&table);
  EXPECT_EQ(WinSendMessage(fixed, 900, 1, 2), 42);
  // With forwarding on, a message to the root would go to sendWinSendMsg like any other. Once it
  // is off, the root's default handling passes the event codes to handleEvent, including 99, and
  // the forwarded list keeps its single entry.
  forwarding = 0;  // the network's own events reach the root window here
  WinSendMessage(kWinRootHandle, kWmNetEvent, kNetEventReturnToLobby, 0);
  WinSendMessage(kWinRootHandle, kWmNetEvent, 99, 0);
  EXPECT_EQ(g_net.forwarded, (std::vector<Received>{{fixed, 900, 1, 2}}));
  EXPECT_EQ(events, (std::vector<u16>{kNetEventReturnToLobby, 99}));
  // The entries left unset answer as before any table: nothing mapped, a poll that is idle.
  EXPECT_EQ(WinNetwork().mapWindowId(33000), 0);
  EXPECT_EQ(WinNetwork().poll(), 0);

  WinInstallNetworkTable(nullptr);
  g_received.clear();
  EXPECT_EQ(WinSendMessage(fixed, 901, 3, 4), 1);  // delivered here, not forwarded
  EXPECT_EQ(g_net.forwarded.size(), 1u);
  EXPECT_EQ(g_received, (std::vector<Received>{{fixed, 901, 3, 4}}));
  // The same event as before, but without a table it reaches no handler, so the list stays at two
  // entries.
  WinSendMessage(kWinRootHandle, kWmNetEvent, 99, 0);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(WinNetwork().isStarted(), 0);
  EXPECT_EQ(chats, 0u);
}

TEST_F(WindowTest, ChildrenMessagesVisitTheListAndReportBadHandles) {
  const WinHandle parent = Create(800, kWinRootHandle, 0, 0, 10, 10, 3);
  const WinHandle a = Create(801, parent);
  const WinHandle b = Create(802, parent);
  // A disabled child still gets the plain broadcast but is passed over by the one for enabled
  // children. That gives three entries: a and b for message 900, only a for 901. The parent's
  // unused third slot is skipped.
  WinSendMessage(b, kWmDisable, 0, 0);
  g_received.clear();
  EXPECT_EQ(WinSendMessageToChildren(parent, 900, 1, 2), 0);
  EXPECT_EQ(WinSendMessageToEnabledChildren(parent, 901, 0, 0), 0);
  EXPECT_EQ(g_received, (std::vector<Received>{{a, 900, 1, 2}, {b, 900, 1, 2}, {a, 901, 0, 0}}));
  // A bad parent handle is reported as an error code here and is not fatal. This holds for 0 and
  // for a handle within the table that no window uses.
  EXPECT_EQ(WinSendMessageToChildren(0, 900, 0, 0), kErrBadWindowHandle);
  EXPECT_EQ(WinSendMessageToChildren(600, 900, 0, 0), kErrBadWindowHandle);
  EXPECT_EQ(WinSendMessageToChildren(a, 900, 0, 0), 0);  // no data
  // A slot naming a window that is gone stops the broadcast there.
  u16 count = 0;
  // Overwrites the slot of a, so the walk meets the missing window before it gets to b. The empty
  // log shows that b was not reached.
  WinGetChildSlots(parent, &count)[0] = 700;
  g_received.clear();
  EXPECT_EQ(WinBroadcastToChildren(parent, 902, 0, 0), kErrBadWindowHandle);
  EXPECT_TRUE(g_received.empty());
  // Restores the slot, since destroying the parent with a stale handle in its list would be fatal.
  WinGetChildSlots(parent, &count)[0] = a;
}

TEST_F(WindowDeathTest, AChildSlotNamingAGoneWindowIsFatalForSendPaintAndDestroy) {
  // Every path that walks a child list without stopping meets the stale slot through the fatal
  // error of a bad handle, naming it; none passes it over in silence.
  const auto stale = [](bool disable) {
    const WinHandle parent = Create(810, kWinRootHandle, 0, 0, 10, 10, 2);
    Create(811, parent);
    if (disable) WinSendMessage(parent, kWmDisable, 0, 0);
    u16 count = 0;
    WinGetChildSlots(parent, &count)[0] = 700;  // nothing lives in slot 700
    return parent;
  };
  // The parent is built inside the checked statement. Each statement uses the ids 810 and 811
  // again, which works only if nothing created by one is left for the next, as a second window
  // with the same id is fatal itself.
  EXPECT_FATAL_TEXT(WinSendMessageToChildren(stale(false), 900, 0, 0),
                    "GetIndexFromWinHandle Error: hWnd = 700");
  EXPECT_FATAL_TEXT(WinSendMessageToEnabledChildren(stale(false), 900, 0, 0),
                    "GetIndexFromWinHandle Error: hWnd = 700");
  EXPECT_FATAL_TEXT(WinSendMessage(stale(false), kWmPaint, 0, 0),
                    "GetIndexFromWinHandle Error: hWnd = 700");
  EXPECT_FATAL_TEXT(
      {
        WinHandle parent = stale(false);
        WinDestroyWindow(&parent);
      },
      "GetIndexFromWinHandle Error: hWnd = 700");
}

TEST_F(WindowTest, WhileShuttingDownAReturningFatalErrorLeavesTheTablesAlone) {
  // From here on a fatal error returns to its caller instead of ending the program, so the code
  // behind each check runs on and must cope with the bad value itself.
  ErrSetClosingDown();
  // A class id outside the table: nothing is written (the sanitizer would see a write before
  // the table), and a class within it is still what it was.
  const WindowProc before = WinGetWindowProc(kWinRootHandle);
  WinRegisterClass(0, 0, &SilentProc);
  WinRegisterClass(513, 0, &SilentProc);
  WinRegisterClass(65535, 0, &SilentProc);
  EXPECT_EQ(WinGetWindowProc(kWinRootHandle), before);
  // A stale child slot is passed over; the live child still gets the message.
  const WinHandle parent = Create(820, kWinRootHandle, 0, 0, 10, 10, 2);
  const WinHandle live = Create(821, parent);
  u16 count = 0;
  WinGetChildSlots(parent, &count)[0] = 700;
  // The live child was in slot 0, which has just been overwritten, so it is entered again behind
  // the stale handle. It can get the message only if the walk goes on after the error.
  WinGetChildSlots(parent, &count)[1] = live;
  g_received.clear();
  EXPECT_EQ(WinSendMessageToChildren(parent, 900, 0, 0), 0);
  EXPECT_EQ(g_received, (std::vector<Received>{{live, 900, 0, 0}}));
}

// ---- the default procedure -----------------------------------------------------------------------------

TEST_F(WindowTest, StyleMessagesSetTheirBitsForTheSubtreeAndKeepTheLayer) {
  const WinHandle parent = Create(900, kWinRootHandle, 0, 0, 10, 10, 1);
  const WinHandle child = Create(901, parent);
  // Set directly in the record, because creation clears these bits. The check in the loop then
  // shows that no style message disturbs them.
  WinGetRecord(parent).style |= 3u << kWsLayerShift;
  const struct {
    WindowMessage msg;
    u32 bit;
    bool set;
    i16 result;
  } cases[] = {{kWmHide, kWsHidden, true, 1},      {kWmShow, kWsHidden, false, 1},
               {kWmSelect, kWsSelected, true, 1},  {kWmDeselect, kWsSelected, false, 1},
               {kWmMark, kWsMarked, true, 0},      {kWmUnmark, kWsMarked, false, 0},
               {kWmDisable, kWsEnabled, false, 1}, {kWmEnable, kWsEnabled, true, 1}};
  // The cases run in order and depend on it: each pair changes a bit and changes it back, with
  // disable before enable because the windows start out enabled. The last pairs leave the child
  // shown, which the checks after the loop rely on.
  for (const auto& c : cases) {
    EXPECT_EQ(WinSendMessage(parent, c.msg, 1, 0), c.result) << c.msg;
    EXPECT_EQ((WinGetWindowStyle(parent) & c.bit) != 0, c.set) << c.msg;
    EXPECT_EQ((WinGetWindowStyle(child) & c.bit) != 0, c.set) << c.msg;
    EXPECT_EQ(WinGetRecord(parent).style >> kWsLayerShift, 3u);
  }
  // Without wParam 1 the children are left alone.
  WinSendMessage(parent, kWmHide, 0, 0);
  EXPECT_EQ(WinIsWindowVisible(parent), 0);
  EXPECT_EQ(WinIsWindowVisible(child), 1);
  EXPECT_EQ(WinIsWindowIDVisible(901), 1);
  // An id that no window has counts as not visible and causes no fatal error.
  EXPECT_EQ(WinIsWindowIDVisible(999), 0);
}

TEST_F(WindowTest, DisablingHidesAndEnablingShowsAgain) {
  const WinHandle hwnd = Create(950);
  WinDisableWindow(950);
  // The mask picks out both bits, so a single comparison shows that disabling clears the enabled
  // bit and sets the hidden one. Enabling reverses both.
  EXPECT_EQ(WinGetWindowStyle(hwnd) & (kWsEnabled | kWsHidden), kWsHidden);
  WinEnableWindow(950);
  EXPECT_EQ(WinGetWindowStyle(hwnd) & (kWsEnabled | kWsHidden), kWsEnabled);
}

TEST_F(WindowTest, MoveTakesTheChildrenAlongByTheSameOffsetAndResizeSetsTheSize) {
  const WinHandle parent = Create(960, kWinRootHandle, 100, 100, 50, 50, 1);
  const WinHandle child = Create(961, parent, 110, 120, 5, 5);
  // Positions are absolute, so the child has to be shifted too. The parent goes from (100, 100) to
  // (90, 130), an offset of -10 and +30, which takes the child from (110, 120) to (100, 150). The
  // negative step must also work with unsigned coordinates.
  WinSendMessage(parent, kWmMove, 1, WinMakePoint(90, 130));
  u16 x = 0;
  u16 y = 0;
  WinGetWindowPos(parent, &x, &y);
  EXPECT_EQ(x, 90);
  EXPECT_EQ(y, 130);
  WinGetWindowPos(child, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 150);
  // With wParam 0 only the parent moves and the child stays at x = 100.
  WinSendMessage(parent, kWmMove, 0, WinMakePoint(0, 0));
  WinGetWindowPos(child, &x, &y);
  EXPECT_EQ(x, 100);
  // A resize packs its two values as a move does, with the width in the place of x and the height
  // in that of y.
  WinSendMessage(child, kWmResize, 0, WinMakePoint(33, 44));
  EXPECT_EQ(WinGetRecord(child).w, 33);
  EXPECT_EQ(WinGetRecord(child).h, 44);
}

TEST_F(WindowTest, PaintGoesToShownChildrenOnlyAndNotBelowAHiddenWindow) {
  static std::vector<WinHandle> painted;
  painted.clear();
  WinRegisterClass(302, 0, [](WinHandle hwnd, WindowMessage msg, u16 w, u32 l) -> i16 {
    if (msg == kWmPaint) painted.push_back(hwnd);
    return WinDefWindowProc(hwnd, msg, w, l);
  });
  const WinHandle shown = Create(970, kWinRootHandle, 0, 0, 1, 1, 1, 302);
  const WinHandle hidden = Create(971, kWinRootHandle, 0, 0, 1, 1, 1, 302);
  const WinHandle underHidden = Create(972, hidden, 0, 0, 1, 1, 0, 302);
  const WinHandle underShown = Create(973, shown, 0, 0, 1, 1, 0, 302);
  // Sent with wParam 0, so window 972 does not get the hidden bit itself. It is left unpainted
  // only because the walk stops at its hidden parent.
  WinSendMessage(hidden, kWmHide, 0, 0);
  WinSendMessage(kWinRootHandle, kWmPaint, 0, 0);
  EXPECT_EQ(painted, (std::vector<WinHandle>{shown, underShown}));
  (void)underHidden;
}

TEST_F(WindowTest, CharactersClimbToTheRootAndCommandOneBroadcastsItsMessage) {
  const WinHandle parent = Create(980, kWinRootHandle, 0, 0, 1, 1, 2);
  const WinHandle child = Create(981, parent);
  g_received.clear();
  // The letter x is one the root's key handler does not take, so the character passes child,
  // parent and root and the result is 0. The root does not use the recording procedure and leaves
  // no entry in the log.
  EXPECT_EQ(WinSendMessage(child, kWmChar, 'x', 0), 0);
  EXPECT_EQ(g_received, (std::vector<Received>{{child, kWmChar, 'x', 0}, {parent, kWmChar, 'x', 0}}));
  EXPECT_EQ(WinRootKeyHandler('C'), 1);
  EXPECT_EQ(WinRootKeyHandler('c'), 1);
  EXPECT_EQ(WinRootKeyHandler('x'), 0);
  g_received.clear();
  // Command 1 sends the number in lParam to the children as a message of its own, with both
  // parameters 0. Command 2 carries 906 the same way, but the child gets nothing.
  EXPECT_EQ(WinSendMessage(parent, kWmCommand, 1, 905), 0);
  EXPECT_EQ(WinSendMessage(parent, kWmCommand, 2, 906), 0);
  EXPECT_EQ(g_received, (std::vector<Received>{{parent, kWmCommand, 1, 905},
                                               {child, 905, 0, 0},
                                               {parent, kWmCommand, 2, 906}}));
}

TEST_F(WindowTest, OnlyTheQuitMessageSetsTheQuitFlag) {
  const WinHandle hwnd = Create(990);
  for (WindowMessage msg : {3, 7, 32, 44, 48, 52, 56, 76, 258, 273, 576, 1000}) {
    // Move and character messages do real work in the default procedure, so they are passed over
    // should one of the numbers match them.
    if (msg == kWmMove || msg == kWmChar) continue;
    WinSendMessage(hwnd, msg, 0, 0);
  }
  EXPECT_EQ(WinGetQuitFlag(), 0);
  EXPECT_EQ(WinSendMessage(hwnd, kWmQuit, 0, 0), 1);
  EXPECT_EQ(WinGetQuitFlag(), 1);
}

TEST_F(WindowTest, ANetworkEventFreesItsBlockAndAShortBlockIsNotRead) {
  const WinHandle hwnd = Create(995);
  const u32 before = MemGetUsage(nullptr);
  for (u16 code : {kNetEventUserListed, kNetEventUserRemoved, kNetEventConnectionBroken,
                   kNetEventConnectionResult}) {
    // The block's handle travels in lParam, and whoever handles the event has to free it. The size
    // of 2 bytes is the short case: the block must be freed even when it is too small to be read.
    // Usage is compared after each message, so a leak is tied to its code and size.
    for (u32 size : {2u, 60u}) {
      MemHandle block = 0;
      ASSERT_EQ(MemAllocateMemory(size, &block, static_cast<void**>(nullptr), MID_NETCOMM, 0), 0);
      EXPECT_EQ(WinSendMessage(hwnd, kWmNetEvent, code, block), 0);
      EXPECT_EQ(MemGetUsage(nullptr), before) << code << " " << size;
    }
  }
  EXPECT_EQ(WinSendMessage(hwnd, kWmNetEvent, 99, 0), 0);
}

TEST_F(WindowTest, TextLookUpWithoutALoadedTableIsEmpty) {
  // The result must be a real empty string and not a null pointer, which EXPECT_STREQ treats as
  // different. The ids are the two ends of the 16-bit range.
  EXPECT_STREQ(WinGetTextFromID(0), "");
  EXPECT_STREQ(WinGetTextFromID(65535), "");
}

}  // namespace
