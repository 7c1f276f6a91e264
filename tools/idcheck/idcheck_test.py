#!/usr/bin/env python3
"""The literal-id check's own cases: each snippet is a window procedure as the game writes one, and
the expected finds were worked out by reading the snippet (which numbers are a message's named
codes), not taken from the check's output.

Usage: tools/idcheck/idcheck_test.py   (exit 0 when every case holds)
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import idcheck  # noqa: E402


def finds(text, path="src/screens/example.cpp"):
    return sorted((kind, number) for kind, _, number in idcheck.literals(path, text))


class CodesUnderAMessage(unittest.TestCase):
    # (what, snippet, expected (kind, number) finds)
    CASES = [
        ("an if on the network's event, its wParam switched",
         """i16 P(WinHandle h, WindowMessage msg, u16 wParam, u32 lParam) {
              if (msg == kWmNetEvent) {
                switch (wParam) {
                  case 6: Go(); return 0;
                  case kNetEventConnectionResult: return 0;
                  case 23: Out(); return 0;
                }
              }
              return 0;
            }""",
         [("case-label", "23"), ("case-label", "6")]),
        ("an if on the network's event with its code compared in the condition",
         """if (msg == kWmNetEvent && wParam == 24) Elsewhere();""",
         [("comparison", "24")]),
        ("a case of the command message comparing its code",
         """switch (msg) {
              case kWmCommand:
                if (wParam == 42) Paint();
                return 0;
              case kWmChar:
                if (wParam == 27) Escape();
                return 0;
            }""",
         [("comparison", "42")]),
        ("a case of the command message switching on its code, the next label's key left alone",
         """switch (msg) {
              case kWmCommand: {
                switch (wParam) {
                  case 1000: Start(); break;
                  case kEcbCmdClose: Stop(); break;
                }
                return 0;
              }
              case kWmChar:
                switch (wParam) { case 13: Enter(); break; }
                return 0;
            }""",
         [("case-label", "1000")]),
        ("an if on the command message with the code compared in the condition",
         """if (msg == kWmCommand && (wParam == 9 || wParam >= kGadSliderStepDown)) Moved();""",
         [("comparison", "9")]),
        ("named codes and the key of a character message pass",
         """if (msg == kWmCommand && wParam == kCmdBroadcast) All();
            if (msg == kWmChar && wParam == 27) Escape();
            switch (msg) { case kWmNetEvent: if (wParam == kNetEventTurnHere) Here(); return 0; }""",
         []),
        ("a bare event code sent or posted with message 576",
         """WinPostDelayedMessage(1000, screen, kWmNetEvent, 23, 0);
            WinRemoveDelayedMessagesParam(screen, kWmNetEvent, 23);
            WinSendMessage(net, kWmNetEvent, kNetRequestResign, 0);""",
         [("event-code", "23"), ("event-code", "23")]),
    ]

    def test_cases(self):
        for what, text, expected in self.CASES:
            with self.subTest(what):
                self.assertEqual(finds(text), sorted(expected))


class NumbersOnAPartnersPaths(unittest.TestCase):
    # The lists as the window layer and the game client hold them (a few of their entries).
    LISTS = {"messages": {16: "kWmDestroy", 273: "kWmCommand", 528: "kWmAfterShot", 536: "kWmInGameAction"},
             "semaphores": {"kSemaphoreGameStart", "kSemaphoreAddress", "kSemaphoreDrop"}}
    # (what, snippet, path, expected (kind, number) finds)
    CASES = [
        ("a semaphore waited at by number, and the window that waits by number",
         """NETWaitSemaphore(17, 200);
            NETWaitSemaphore(kSemaphoreDrop, kScrPlay);
            void NETWaitSemaphore(u16 semaphore, WindowID wid) {}""",
         "src/play/example.cpp", [("semaphore", "17"), ("window-id", "200")]),
        ("a semaphore waited at under a file's own name, and a variable passed on",
         """constexpr u16 kNetWaitAddress = 6;
            NETWaitSemaphore(kNetWaitAddress, kScrPlay);
            NETWaitSemaphore(semaphore, wid);""",
         "src/play/example.cpp", [("renaming", "kNetWaitAddress")]),
        ("a bare command code through a screen's own sender and through the window system",
         """SendTo(wid, kWmCommand, 13, 0);
            Send(kDrpPanel, kWmCommand, kCmdComposeFace, 1);
            WinSendMessageToWindowID(kPlsGroupSlider, kWmCommand, 16, 0);
            GadSliderBarProc(slider, kWmCommand, kGadSliderStepUp, 0);""",
         "src/play/example.cpp", [("command-code", "13"), ("command-code", "16")]),
        ("a broadcast destroy: the code and the message it broadcasts, bare and named",
         """Send(kChatPanel, kWmCommand, 1, 16);
            WinSendMessageToWindowID(kChatPanel, kWmCommand, kCmdBroadcast, 16);
            WinSendMessageToWindowID(kChatPanel, kWmCommand, kCmdBroadcast, kWmDestroy);""",
         "src/screens/example.cpp", [("command-code", "1"), ("message", "16"), ("message", "16")]),
        ("a file's own names of the window layer's messages, typed or named as messages",
         """constexpr WindowMessage kMsgAfterShot = 528;
            inline constexpr WindowMessage kPsInGameAction = 536;
            inline constexpr u16 kCmntSpeechDoneMessage = 528;
            constexpr WindowMessage kMsgGolferLoad = 512;
            constexpr u16 kPlayWindowId = 200;
            inline constexpr int kErrMessageCount = 16;""",
         "src/play/example.cpp", [("renaming", "528"), ("renaming", "536"), ("renaming", "528")]),
        ("the list's own header names its messages; the platform's messages are its own",
         """enum : WindowMessage { kWmDestroy = 16, kWmCommand = 273 };""",
         "src/window/window.h", []),
        ("", """inline constexpr unsigned kMsgActivate = 16;""", "src/platform/display.h", []),
    ]

    def test_cases(self):
        for what, text, path, expected in self.CASES:
            with self.subTest(what or text):
                found = sorted((kind, number) for kind, _, number in idcheck.literals(path, text, self.LISTS))
                self.assertEqual(found, sorted(expected))

    def test_the_lists_are_read_from_their_headers(self):
        lists = idcheck.named_lists()
        self.assertEqual(lists["messages"].get(536), "kWmInGameAction")
        self.assertEqual(lists["messages"].get(528), "kWmAfterShot")
        self.assertIn("kSemaphoreDrop", lists["semaphores"])
        self.assertIn("kSemaphoreGameStart", lists["semaphores"])


if __name__ == "__main__":
    unittest.main()
